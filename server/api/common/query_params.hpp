#pragma once
// Reading query parameters the way the endpoints need them.
#include <optional>
#include <string>
#include <string_view>

#include "core/request_context.hpp"

namespace tavrel::api {

// The parameter's decoded value when it is given exactly once and not empty; nullopt when it is
// absent, empty, repeated (?courseId=a&courseId=b) or not valid UTF-8.
std::optional<std::string> single_query(const http::RequestContext& ctx, std::string_view name);

// The list endpoints' `search` text, trimmed; nullopt when absent or blank. Longer than 200 characters:
// refused with 400.
std::optional<std::string> search_query(const http::RequestContext& ctx);

}  // namespace tavrel::api
