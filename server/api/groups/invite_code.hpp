#pragma once
#include <string>

namespace tavrel::api {

// Six characters drawn uniformly from 0-9 and A-Z by the system's CSPRNG: a code is a key into a
// group, so it must not be guessable from earlier ones.
std::string new_invite_code();

}  // namespace tavrel::api
