/*
 * Parses a size setting from the back: the unit letter first, then the remaining digits, with one
 * fallback value for whatever doesn't fit.
 */
#include "logging/size_text.hpp"

#include <cctype>
#include <limits>

namespace tavrel {

std::uint64_t parseSizeText(std::string_view text) {
  std::uint64_t multiplier = 1;
  if (!text.empty() && std::isalpha(static_cast<unsigned char>(text.back()))) {
    switch (std::tolower(static_cast<unsigned char>(text.back()))) {
      case 'k':
        multiplier = 1024ull;
        break;
      case 'm':
        multiplier = 1024ull * 1024;
        break;
      case 'g':
        multiplier = 1024ull * 1024 * 1024;
        break;
      default:
        return kDefaultLogFileBytes;
    }
    text.remove_suffix(1);
  }
  // Catches both an empty text and a lone unit such as "m".
  if (text.empty()) return kDefaultLogFileBytes;

  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t number = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return kDefaultLogFileBytes;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests whether number * 10 + digit would pass kMax, rearranged so that the test itself can't
    // wrap around.
    if (number > (kMax - digit) / 10) return kDefaultLogFileBytes;
    number = number * 10 + digit;
  }
  // The digits may fit while the product doesn't: 17179869184 with "g" is exactly 2^64, one more
  // than kMax.
  if (number > kMax / multiplier) return kDefaultLogFileBytes;
  return number * multiplier;
}

}  // namespace tavrel
