#include "api/users/account_fields.hpp"

#include "api/common/text_checks.hpp"
#include "auth/password.hpp"

namespace tavrel::api {

std::optional<std::string> password_problem(std::string_view password) {
  if (utf8_length(password) > kMaxPasswordLength) {
    return "Password must be at most " + std::to_string(kMaxPasswordLength) + " characters";
  }
  if (password.find('\0') != std::string_view::npos) return "Password must not contain a NUL character";
  // bcrypt reads 72 bytes: two longer passwords sharing those would both open the account.
  if (password.size() > auth::kMaxPasswordBytes) {
    return "Password must be at most " + std::to_string(auth::kMaxPasswordBytes) +
           " bytes long (letters with accents and other symbols take two or more bytes each)";
  }
  return std::nullopt;
}

}  // namespace tavrel::api
