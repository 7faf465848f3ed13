#pragma once
// Strict readers for the study-tool endpoints, where 0 and "" are real values: a field is missing
// only when absent or null, and anything else of the wrong type or range is refused with
// 400 { "error": "Invalid request", "details": "<what is wrong>" }.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json.hpp>

#include "core/request_context.hpp"

namespace tavrel::api {

[[noreturn]] void refuse_invalid(std::string_view details);

// The body as a JSON object, or the 400 answer.
boost::json::object request_object(const http::RequestContext& ctx);

// A text, trimmed of surrounding white space, non-empty and at most `max_chars` characters.
std::optional<std::string> trimmed_text(const boost::json::object& body, std::string_view name,
                                        std::size_t max_chars);
// A whole number (3.0 counts as 3) within [min, max].
std::optional<std::int64_t> whole_number(const boost::json::object& body, std::string_view name,
                                         std::int64_t min, std::int64_t max);
// A row id (see looks_like_id), refused with 400 when missing.
std::string required_id(const boost::json::object& body, std::string_view name);

// `text` without leading and trailing ASCII white space.
std::string trim(std::string_view text);

}  // namespace tavrel::api
