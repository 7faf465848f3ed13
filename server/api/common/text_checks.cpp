/*
 * Decides whether outside text has an acceptable shape and strips characters that would disturb
 * how a name is displayed. An address is split at its last @ and each side goes to its own helper,
 * both built on ASCII-only letter and digit tests that don't depend on the locale. The checks look
 * at form alone, so a well-formed id or address may still belong to nothing.
 */
#include "api/common/text_checks.hpp"

#include "model/time.hpp"

#include <chrono>

namespace tavrel::api {

namespace {

bool is_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool valid_local_part(std::string_view local) {
  if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.') return false;
  for (std::size_t i = 0; i < local.size(); ++i) {
    const char c = local[i];
    if (c == '.' && i > 0 && local[i - 1] == '.') return false;
    if (!is_alnum(c) && c != '_' && c != '\'' && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool valid_domain(std::string_view domain) {
  std::size_t labels = 0;
  std::string_view last;
  while (!domain.empty()) {
    auto dot = domain.find('.');
    std::string_view label = domain.substr(0, dot);
    if (label.empty() || label.size() > 63 || !is_alnum(label.front())) return false;
    for (char c : label)
      if (!is_alnum(c) && c != '-') return false;
    ++labels;
    last = label;
    if (dot == std::string_view::npos) break;
    domain.remove_prefix(dot + 1);
    // Without this, `a.org.` would leave the loop with two labels and `org` as the last, and pass.
    if (domain.empty()) return false;  // a trailing dot
  }
  if (labels < 2 || last.size() < 2) return false;
  for (char c : last)
    if (!is_alpha(c)) return false;
  return true;
}

}  // namespace

std::string without_display_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0) continue;
    // These marks are three bytes long in UTF-8, such as E2 80 AA for U+202A. The bound keeps the
    // two look-ahead reads inside the text; a sequence cut short at the end is copied as it is.
    if (c == 0xE2 && i + 2 < text.size()) {
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      const auto b2 = static_cast<unsigned char>(text[i + 2]);
      const bool embedding = b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE;  // U+202A..U+202E
      const bool isolate = b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9;    // U+2066..U+2069
      if (embedding || isolate) {
        i += 2;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
  return out;
}

bool is_valid_email(std::string_view text) {
  if (text.size() > kMaxEmailLength) return false;
  const auto at = text.rfind('@');
  if (at == std::string_view::npos) return false;
  return valid_local_part(text.substr(0, at)) && valid_domain(text.substr(at + 1));
}

bool looks_like_id(std::string_view text) {
  if (text.empty() || text.size() > kMaxIdLength) return false;
  for (char c : text)
    if (c <= ' ' || c > '~') return false;
  return true;
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(first, last - first + 1));
}

bool is_calendar_day(std::string_view text) {
  // Read by the one date reader, in its plain four-digit-year form only.
  return text.size() == 10 && model::parse_iso8601(text).has_value();
}

}  // namespace tavrel::api
