#pragma once
// Shape checks for outside text: lengths in characters (base/utf8.hpp), e-mail addresses, row ids.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/utf8.hpp"

namespace tavrel::api {

// `text` without leading and trailing ASCII white space.
std::string trim(std::string_view text);

// An address of the usual form local@domain.tld: letters, digits and _'+-. before the "@" (no leading,
// trailing or doubled dot), dot-separated labels of letters, digits and "-" after it, ending in a
// top-level label of at least two letters; at most 254 characters.
bool is_valid_email(std::string_view text);
inline constexpr std::size_t kMaxEmailLength = 254;

// Could be the id of a stored row: 1 to 64 visible ASCII characters. Anything else names no row.
bool looks_like_id(std::string_view text);
inline constexpr std::size_t kMaxIdLength = 64;

// A title or a name as others will see it: without NUL and without the bidirectional embedding,
// override and isolate marks (U+202A..U+202E, U+2066..U+2069), which make a name display as another
// ("report\u202Efdp.exe" shows as "reportexe.pdf") and stay in force past the end of the name.
std::string without_display_controls(std::string_view text);

// A calendar day "YYYY-MM-DD" that exists (due dates, unit dates: days, not instants).
bool is_calendar_day(std::string_view text);

}  // namespace tavrel::api
