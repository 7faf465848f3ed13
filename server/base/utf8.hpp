#pragma once
// UTF-8 text as outside input gives it: lengths in characters and well-formedness.
#include <cstddef>
#include <string_view>

namespace tavrel {

// Characters (code points) of UTF-8 text; invalid sequences count one per byte.
std::size_t utf8_length(std::string_view text);

// The first `max_chars` characters of the text (all of it when shorter), cut between characters.
std::string_view utf8_prefix(std::string_view text, std::size_t max_chars);

// True when the text is well-formed UTF-8 (JSON strings always are; decoded query text may not be).
bool is_valid_utf8(std::string_view text);

}  // namespace tavrel
