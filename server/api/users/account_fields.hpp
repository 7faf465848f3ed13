#pragma once
// Limits and checks of the account fields that registration and the administrators submit.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::api {

inline constexpr std::size_t kMaxNameLength = 200;
inline constexpr std::size_t kMinPasswordLength = 6;
// bcrypt reads at most 72 bytes; the limit only keeps absurd inputs away from the hash.
inline constexpr std::size_t kMaxPasswordLength = 128;

// Why a password can't be stored (too long, or holding a NUL byte that bcrypt can't take); nullopt
// when it can. The minimum length is the caller's rule.
std::optional<std::string> password_problem(std::string_view password);

}  // namespace tavrel::api
