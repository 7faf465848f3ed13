/*
 * Builds a 25-character row key, which fits the 64-character id columns.
 */
#include "model/ids.hpp"

#include "base/random_text.hpp"

namespace tavrel::model {

std::string new_id() {
  return random_text(1, "abcdefghijklmnopqrstuvwxyz") + random_text(24, "abcdefghijklmnopqrstuvwxyz0123456789");
}

}  // namespace tavrel::model
