#pragma once
#include <string>
#include <string_view>

namespace tavrel::api {

// Six characters drawn uniformly from 0-9 and A-Z by the system's CSPRNG: a code is a key into a
// group, so it must not be guessable from earlier ones.
std::string new_invite_code();

// A code as people type it (in lower case, with blanks) in the upper-case form codes are made in;
// group invites and course join codes alike.
std::string normalized_invite_code(std::string_view typed);

}  // namespace tavrel::api
