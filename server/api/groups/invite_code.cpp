#include "api/groups/invite_code.hpp"

#include "base/random_text.hpp"

namespace tavrel::api {

std::string new_invite_code() {
  return random_text(6, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

}  // namespace tavrel::api
