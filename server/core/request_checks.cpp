#include "core/request_checks.hpp"

#include <cctype>

namespace tavrel::http {

std::string_view trim_header_space(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string client_address(const Request& request, std::string_view peer, bool trust_proxy) {
  if (trust_proxy) {
    // Several X-Forwarded-For lines count as one list, in order: the last line's last entry.
    std::string_view last;
    auto [first, end] = request.equal_range("X-Forwarded-For");
    for (auto it = first; it != end; ++it) last = it->value();
    auto comma = last.rfind(',');
    std::string_view entry = trim_header_space(comma == std::string_view::npos ? last : last.substr(comma + 1));
    if (!entry.empty()) return std::string(entry);
  }
  return std::string(peer);
}

bool has_bad_escape(std::string_view text) {
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    if (at + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[at + 2]))) {
      return true;
    }
  }
  return false;
}

}  // namespace tavrel::http
