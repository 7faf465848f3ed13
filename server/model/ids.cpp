#include "model/ids.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "model/errors.hpp"

namespace tavrel::model {
namespace {

void fill_random(unsigned char* out, std::size_t size) {
  while (size > 0) {
    ssize_t got = getrandom(out, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw StoreError("no random numbers available for new ids");
    }
    out += got;
    size -= static_cast<std::size_t>(got);
  }
}

// A uniformly drawn index below `limit`, rejecting the bytes that would bias it.
class RandomIndex {
 public:
  unsigned next(unsigned limit) {
    const unsigned accept_below = 256 - 256 % limit;
    for (;;) {
      if (used_ == sizeof pool_) {
        fill_random(pool_, sizeof pool_);
        used_ = 0;
      }
      unsigned byte = pool_[used_++];
      if (byte < accept_below) return byte % limit;
    }
  }

 private:
  unsigned char pool_[64];
  std::size_t used_ = sizeof pool_;
};

}  // namespace

std::string new_id() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  RandomIndex random;
  std::string id;
  id.reserve(25);
  id += kAlphabet[random.next(26)];
  while (id.size() < 25) id += kAlphabet[random.next(36)];
  return id;
}

}  // namespace tavrel::model
