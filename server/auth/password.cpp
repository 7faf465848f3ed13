#include "auth/password.hpp"

#include <crypt.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "auth/crypto.hpp"
#include "core/fair_pool.hpp"

namespace tavrel::auth {

namespace {
std::size_t g_password_threads = 2;
int g_password_cost = kBcryptCost;
}

void configure_password_pool(std::size_t threads) { g_password_threads = threads; }

void configure_password_cost(int cost) {
  if (cost < kMinBcryptCost || cost > kMaxBcryptCost) throw std::invalid_argument("bcrypt cost out of range");
  g_password_cost = cost;
}

http::FairPool& password_pool() {
  // Beyond its share an address is answered 429, beyond the whole queue everyone 503, at once.
  static http::FairPool pool({g_password_threads, 64, std::max<std::size_t>(1, g_password_threads / 2), 16});
  return pool;
}

std::string hash_password(std::string_view password) { return hash_password(password, g_password_cost); }

std::string hash_password(std::string_view password, int cost) {
  if (password.find('\0') != std::string_view::npos) throw std::invalid_argument("password holds a NUL byte");
  if (password.size() > kMaxPasswordBytes) throw std::invalid_argument("password is longer than 72 bytes");
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  if (!crypt_gensalt_rn("$2b$", cost, nullptr, 0, setting, sizeof setting)) {
    throw std::runtime_error("bcrypt salt generation failed");
  }
  auto data = std::make_unique<crypt_data>();
  std::string pw(password);
  const char* out = crypt_rn(pw.c_str(), setting, data.get(), sizeof(crypt_data));
  if (!out || out[0] == '*') throw std::runtime_error("bcrypt hashing failed");
  return out;
}

bool verify_password(std::string_view password, const std::string& hash) {
  // Longer passwords are still compared (on their first 72 bytes): accounts made before the limit
  // hold such hashes.
  if (hash.rfind("$2", 0) != 0 || password.find('\0') != std::string_view::npos) return false;
  auto data = std::make_unique<crypt_data>();
  std::string pw(password);
  const char* out = crypt_rn(pw.c_str(), hash.c_str(), data.get(), sizeof(crypt_data));
  if (!out || out[0] == '*') return false;
  return constant_time_equal(out, hash);
}

bool verify_against_dummy(std::string_view password) {
  // A hash of a random password, made once at the cost real hashes have. Passwords over 72 bytes
  // are still compared on their first 72, as for accounts made before the limit.
  static const std::string dummy = hash_password(random_hex(16));
  verify_password(password, dummy);
  return false;
}

}  // namespace tavrel::auth
