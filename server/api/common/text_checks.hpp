#pragma once
// Shape checks for outside text: lengths in characters, e-mail addresses, row ids.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrel::api {

// Characters (code points) of UTF-8 text; invalid sequences count one per byte.
std::size_t utf8_length(std::string_view text);

// `text` without leading and trailing ASCII white space.
std::string trim(std::string_view text);
// True when the text is well-formed UTF-8 (JSON strings always are; decoded query text may not be).
bool is_valid_utf8(std::string_view text);

// An address of the usual form local@domain.tld: letters, digits and _'+-. before the "@" (no leading,
// trailing or doubled dot), dot-separated labels of letters, digits and "-" after it, ending in a
// top-level label of at least two letters; at most 254 characters.
bool is_valid_email(std::string_view text);
inline constexpr std::size_t kMaxEmailLength = 254;

// Could be the id of a stored row: 1 to 64 visible ASCII characters. Anything else names no row.
bool looks_like_id(std::string_view text);
inline constexpr std::size_t kMaxIdLength = 64;

// A calendar day "YYYY-MM-DD" that exists (due dates, unit dates: days, not instants).
bool is_calendar_day(std::string_view text);

}  // namespace tavrel::api
