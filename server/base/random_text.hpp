#pragma once
// The server's one maker of random identifiers and tokens: `length` characters drawn uniformly
// from `alphabet` with the kernel's CSPRNG. Row keys, invite codes, session ids and secrets all
// come from here, each with its own alphabet and length.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrel {

inline constexpr std::string_view kLowerHex = "0123456789abcdef";

// Throws std::runtime_error when no random numbers can be had. `alphabet` holds 2 to 256 characters.
std::string random_text(std::size_t length, std::string_view alphabet);

}  // namespace tavrel
