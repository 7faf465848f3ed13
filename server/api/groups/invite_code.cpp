/*
 * Draws invite codes and brings typed ones to the same form by dropping blanks and raising
 * letters, so "ab 12cd" becomes "AB12CD".
 */
#include "api/groups/invite_code.hpp"

#include <cctype>

#include "base/random_text.hpp"

namespace tavrel::api {

std::string new_invite_code() {
  return random_text(6, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

std::string normalized_invite_code(std::string_view typed) {
  std::string out;
  for (char c : typed) {
    // The cast matters: a negative char passed to std::isspace or std::toupper is undefined
    // behaviour.
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace tavrel::api
