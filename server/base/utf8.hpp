#pragma once
// UTF-8 text as outside input gives it: lengths in characters and well-formedness.
#include <cstddef>
#include <string_view>

namespace tavrel {

// Characters (code points) of UTF-8 text; invalid sequences count one per byte.
std::size_t utf8_length(std::string_view text);

// True when the text is well-formed UTF-8 (JSON strings always are; decoded query text may not be).
bool is_valid_utf8(std::string_view text);

}  // namespace tavrel
