#pragma once
// bcrypt ($2b$, cost 12) password hashes. Slow on purpose: call only from worker threads.
#include <string>
#include <string_view>

namespace tavrel::auth {

constexpr int kBcryptCost = 12;

std::string hash_password(std::string_view password, int cost = kBcryptCost);
// False for a wrong password and for a hash that is not a bcrypt hash.
bool verify_password(std::string_view password, const std::string& hash);

}  // namespace tavrel::auth
