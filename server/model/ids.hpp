#pragma once
// Keys of new rows.
#include <string>

namespace tavrel::model {

// 25 characters of lower-case base 36, the first a letter, drawn from the kernel's CSPRNG
// (about 128 bits of randomness): unguessable and safe in URLs.
std::string new_id();

}  // namespace tavrel::model
