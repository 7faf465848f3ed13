/*
 * Walks UTF-8 text one sequence at a time to measure, cut or validate it. All three public
 * functions step with sequence_length; the first two take a malformed byte as one character, while
 * validation stops at it.
 */
#include "base/utf8.hpp"

namespace tavrel {

namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not well formed.
std::size_t sequence_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t size = 0;
  unsigned min = 0;
  if (lead < 0x80) return 1;
  // C0 and C1 could only start overlong forms, and leads above F4 would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF)
    size = 2, min = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF)
    size = 3, min = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4)
    size = 4, min = 0x10000;
  else
    return 0;
  if (i + size > text.size()) return 0;
  // Keeps the payload bits of the lead: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  unsigned code = lead & (0x7F >> size);
  for (std::size_t k = 1; k < size; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Refuses overlong forms (E0 80 80 decodes to 0, below 0x800) and surrogates.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return size;
}

}  // namespace

std::string_view utf8_prefix(std::string_view text, std::size_t max_chars) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < max_chars; ++count) {
    const std::size_t size = sequence_length(text, i);
    // Stepping at least one byte keeps the loop moving over malformed input.
    i += size == 0 ? 1 : size;
  }
  return text.substr(0, i);
}

std::size_t utf8_length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const std::size_t size = sequence_length(text, i);
    i += size == 0 ? 1 : size;
  }
  return count;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t size = sequence_length(text, i);
    if (size == 0) return false;
    i += size;
  }
  return true;
}

}  // namespace tavrel
