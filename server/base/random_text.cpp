#include "base/random_text.hpp"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace tavrel {

namespace {

void fill_random(unsigned char* out, std::size_t size) {
  while (size > 0) {
    const ssize_t got = getrandom(out, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random numbers available");
    }
    out += got;
    size -= static_cast<std::size_t>(got);
  }
}

}  // namespace

std::string random_text(std::size_t length, std::string_view alphabet) {
  if (alphabet.size() < 2 || alphabet.size() > 256) throw std::invalid_argument("random_text: bad alphabet");
  // Bytes at or above the largest multiple of the alphabet's size are drawn again, so that no
  // character is likelier than another.
  const unsigned accept_below = 256 - 256 % static_cast<unsigned>(alphabet.size());
  std::string out;
  out.reserve(length);
  unsigned char pool[64];
  std::size_t used = sizeof pool;
  while (out.size() < length) {
    if (used == sizeof pool) {
      fill_random(pool, sizeof pool);
      used = 0;
    }
    const unsigned byte = pool[used++];
    if (byte < accept_below) out.push_back(alphabet[byte % alphabet.size()]);
  }
  return out;
}

}  // namespace tavrel
