#pragma once

#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace tavrel {

inline constexpr std::string_view kRedacted = "[REDACTED]";

// True for field names that usually hold secrets: password, token, secret, cookie,
// authorization, api key, credential (any case, ignoring '-' and '_').
bool isSecretFieldName(std::string_view name);

// A copy of the value in which every secret-named field, at any depth, holds "[REDACTED]".
boost::json::value redactSecrets(const boost::json::value& value);
boost::json::object redactSecrets(const boost::json::object& fields);

}  // namespace tavrel
