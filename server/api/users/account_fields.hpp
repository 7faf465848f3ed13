#pragma once
// Limits and checks of the account fields that registration and the administrators submit.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::api {

inline constexpr std::size_t kMaxNameLength = 200;
inline constexpr std::size_t kMinPasswordLength = 6;
// The longest password text read at all; password_problem() then holds it to bcrypt's 72 bytes.
inline constexpr std::size_t kMaxPasswordLength = 128;

// Why a password can't be stored (over 128 characters or bcrypt's 72 bytes, or holding a NUL byte
// that bcrypt can't take); nullopt
// when it can. The minimum length is the caller's rule.
std::optional<std::string> password_problem(std::string_view password);

}  // namespace tavrel::api
