#include "api/groups/invite_code.hpp"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>
#include <string_view>

namespace tavrel::api {

std::string new_invite_code() {
  constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // 252 is the largest multiple of 36 below 256: bytes above it are drawn again, so no
  // character is more likely than another.
  constexpr unsigned kLimit = 252;
  std::string code;
  while (code.size() < 6) {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
      throw std::runtime_error("the random number generator failed");
    }
    for (unsigned char b : bytes) {
      if (b < kLimit && code.size() < 6) code.push_back(kAlphabet[b % kAlphabet.size()]);
    }
  }
  return code;
}

}  // namespace tavrel::api
