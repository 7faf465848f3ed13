#pragma once
// bcrypt ($2b$, cost 12 unless configured) password hashes. Slow on purpose: call only from the
// password pool.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrel::http {
class FairPool;
}

namespace tavrel::auth {

constexpr int kBcryptCost = 12;
constexpr int kMinBcryptCost = 4;
constexpr int kMaxBcryptCost = 31;
// bcrypt reads only the first 72 bytes: longer passwords are refused, never cut short silently.
constexpr std::size_t kMaxPasswordBytes = 72;

// Throws std::invalid_argument for a password over kMaxPasswordBytes or holding a NUL byte.
// New hashes take the configured cost; existing hashes keep the cost they were made with.
std::string hash_password(std::string_view password);
std::string hash_password(std::string_view password, int cost);
// False for a wrong password and for a hash that is not a bcrypt hash.
bool verify_password(std::string_view password, const std::string& hash);
// Spends one comparison's time for an account that does not exist, so that an unknown e-mail
// answers as slowly as a wrong password. Always false.
bool verify_against_dummy(std::string_view password);

// bcrypt runs here: a few threads of its own, so that sign-ins can never occupy every worker thread
// (handlers move there with http::continue_on), shared fairly among client addresses: one address runs
// at most half the threads with some more waiting, so a flood from one address leaves the threads to the
// others. Sized by configure_password_pool before first use.
http::FairPool& password_pool();
void configure_password_pool(std::size_t threads);
// The work factor of new hashes (kMinBcryptCost..kMaxBcryptCost). Test servers lower it so that
// their many accounts cost milliseconds rather than a quarter second each.
void configure_password_cost(int cost);

}  // namespace tavrel::auth
