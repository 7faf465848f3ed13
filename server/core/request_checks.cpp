/*
 * Reduces what a client sends to one comparable form: its address, its request target and the key
 * its limits count under. canonical_target splits the path at slashes before decoding escapes,
 * then resolves dot segments on the decoded text, so different spellings of one path come out
 * equal. Input without a valid form gives nullopt, except in address_key, which returns unparsable
 * text unchanged.
 */
#include "core/request_checks.hpp"

#include <cctype>
#include <vector>

#include <boost/asio/ip/address.hpp>

namespace tavrel::http {

// The result is a view into the caller's text and lives no longer than that text.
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
    // A missing header or an empty last entry, as in "a, ", falls back to the connection's peer.
    if (!entry.empty()) return std::string(entry);
  }
  return std::string(peer);
}

bool has_bad_escape(std::string_view text) {
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    // Both digits must lie inside the text, so "%4" at the end is bad while "%41" is fine.
    if (at + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[at + 2]))) {
      return true;
    }
  }
  return false;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_unreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// One path segment with unreserved escapes decoded and the others upper-cased; nullopt on a bad escape.
std::optional<std::string> canonical_segment(std::string_view segment) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(segment.size());
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] != '%') {
      out += segment[i];
      continue;
    }
    if (i + 2 >= segment.size()) return std::nullopt;
    const int high = hex_value(segment[i + 1]);
    const int low = hex_value(segment[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const auto c = static_cast<unsigned char>(high * 16 + low);
    // "%7e" becomes "~", but "%2f" stays an escape as "%2F": decoded, it would look like a
    // separator. "%25" stays too, so a second pass changes nothing.
    if (is_unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[high];
      out += hex[low];
    }
    // Skips the two digits; the loop's own step passes the "%".
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<std::string> canonical_target(std::string_view target) {
  if (target == "*") return std::string(target);  // OPTIONS * names the server, not a path
  // The absolute form "http://host/path" names the same resource as "/path".
  for (std::string_view scheme : {"http://", "https://"}) {
    if (target.size() > scheme.size() && std::equal(scheme.begin(), scheme.end(), target.begin(), [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        })) {
      auto slash = target.find_first_of("/?", scheme.size());
      if (slash == std::string_view::npos) return std::string("/");
      target = target.substr(slash);
      if (target.front() == '?') return "/" + std::string(target);
      break;
    }
  }
  if (target.empty() || target.front() != '/') return std::nullopt;
  const auto mark = target.find('?');
  const std::string_view path = target.substr(0, mark);
  const std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark);

  std::vector<std::string> segments;
  std::size_t start = 1;
  bool ends_in_slash = false;
  // The bound is inclusive so that a trailing slash yields one last empty segment: "/a/" keeps its
  // slash, while the empty segment inside "/a//b" is dropped.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    auto segment = canonical_segment(path.substr(start, end - start));
    if (!segment) return std::nullopt;
    const bool last = end == path.size();
    // Compared after decoding, so "%2e%2e" climbs a folder just as ".." does. "/a/../../b" would
    // leave the root and is rejected.
    if (*segment == "..") {
      if (segments.empty()) return std::nullopt;
      segments.pop_back();
      ends_in_slash = true;  // "/a/b/.." is the folder "/a/"
    } else if (*segment == ".") {
      ends_in_slash = true;
    } else if (!segment->empty()) {
      segments.push_back(std::move(*segment));
      ends_in_slash = false;
    } else if (last) {
      ends_in_slash = true;
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& segment : segments) out += "/" + segment;
  // With no segments left, as for "/a/..", the path is "/".
  if (out.empty() || ends_in_slash) out += '/';
  out += query;
  return out;
}

std::string address_key(std::string_view address) {
  boost::system::error_code ec;
  auto parsed = boost::asio::ip::make_address(std::string(address), ec);
  if (ec) return std::string(address);
  if (parsed.is_v4()) return parsed.to_string();
  const auto v6 = parsed.to_v6();
  // Must come before the cut below, which would zero the bytes holding the IPv4 address and give
  // all mapped clients one key.
  if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
  auto bytes = v6.to_bytes();
  // Keeps the first 8 of 16 bytes, the /64 network; the address rebuilt from them also drops any
  // scope id.
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

}  // namespace tavrel::http
