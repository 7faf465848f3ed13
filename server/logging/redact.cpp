/*
 * Copies JSON fields for logging and puts a fixed marker in place of values whose names suggest a
 * secret. The object and value overloads call each other, so nesting is followed to its end while
 * the input stays untouched.
 */
#include "logging/redact.hpp"

#include <array>
#include <cctype>
#include <string>

namespace tavrel {

namespace {
// Entries must be lower case without '-' or '_', because they are looked up in folded names;
// "api_key" here would never match.
constexpr std::array<std::string_view, 8> kSecretWords{"password", "passwd",        "secret", "token",
                                                       "cookie",   "authorization", "apikey", "credential"};
}  // namespace

bool isSecretFieldName(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  for (auto word : kSecretWords) {
    // A substring is enough: "SESSION_SECRET" folds to "sessionsecret" and matches "secret", and
    // "tokenCount" is hidden too.
    if (folded.find(word) != std::string::npos) return true;
  }
  return false;
}

boost::json::object redactSecrets(const boost::json::object& fields) {
  boost::json::object out;
  for (const auto& [key, value] : fields) {
    if (isSecretFieldName(key)) {
      // The value is replaced without a look inside, so a whole object or array becomes one
      // string.
      out[key] = kRedacted;
    } else {
      out[key] = redactSecrets(value);
    }
  }
  return out;
}

boost::json::value redactSecrets(const boost::json::value& value) {
  if (const auto* object = value.if_object()) return redactSecrets(*object);
  if (const auto* array = value.if_array()) {
    boost::json::array out;
    out.reserve(array->size());
    for (const auto& element : *array) out.push_back(redactSecrets(element));
    return out;
  }
  return value;
}

}  // namespace tavrel
