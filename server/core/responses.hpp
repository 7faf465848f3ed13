#pragma once
// Builders for the answers endpoints send: JSON bodies, the { "error": ... } answer, redirects.
#include <boost/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/http_types.hpp"

namespace tavrel::http {

// Takes the value by value: callers move their answer tree in.
Response json_response(unsigned status, boost::json::value body);
// The error answer: { "error": message } (plus "details" for validation failures).
Response error_response(unsigned status, std::string_view message);
Response error_response(unsigned status, std::string_view message, boost::json::value details);
Response empty_response(unsigned status);
Response text_response(unsigned status, std::string body, std::string_view content_type);
Response redirect_response(std::string_view location, unsigned status = 307);

// Adds a Set-Cookie header (several may be added to one response).
void add_cookie(Response& response, std::string_view cookie);

}  // namespace tavrel::http
