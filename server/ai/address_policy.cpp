/*
 * Decides whether a URL may serve as the base URL of an AI API. allowed_local_services builds a
 * list of exceptions, and base_url_problem accepts a URL on that list before any other check.
 * Other URLs pass through checks of form, scheme, credentials and host in turn; the first that
 * fails supplies the message, and nullopt means accepted. A host name is judged by its text alone,
 * while a literal address goes through is_public_address.
 */
#include "ai/address_policy.hpp"

#include <boost/url/parse.hpp>

namespace tavrel::ai {

namespace {

bool is_public_v4(const boost::asio::ip::address_v4& v4) {
  const auto b = v4.to_bytes();
  if (b[0] == 0 || b[0] == 10 || b[0] == 127 || b[0] >= 224) return false;  // this net, private, loopback, multicast+
  if (b[0] == 169 && b[1] == 254) return false;                             // link-local
  // The mask keeps the upper four bits, so 16 to 31 match: 20 & 0xf0 is 16 and is refused, 32 &
  // 0xf0 is 32 and passes.
  if (b[0] == 172 && (b[1] & 0xf0) == 16) return false;                     // 172.16/12
  if (b[0] == 192 && b[1] == 168) return false;                             // 192.168/16
  if (b[0] == 100 && (b[1] & 0xc0) == 64) return false;                     // 100.64/10
  return true;
}

std::string_view trimmed(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  return url;
}

}  // namespace

bool is_public_address(const boost::asio::ip::address& address) {
  if (address.is_v4()) return is_public_v4(address.to_v4());
  const auto v6 = address.to_v6();
  if (v6.is_v4_mapped()) return is_public_v4(boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6));
  if (v6.is_loopback() || v6.is_unspecified() || v6.is_link_local() || v6.is_multicast() || v6.is_site_local()) {
    return false;
  }
  const auto b = v6.to_bytes();
  return (b[0] & 0xfe) != 0xfc;  // fc00::/7 unique-local
}

std::vector<std::string> allowed_local_services(std::string_view ollama_base_url, std::string_view operator_list) {
  std::vector<std::string> out{std::string(ollama_base_url)};
  std::string_view list = operator_list;
  while (!list.empty()) {
    const auto comma = list.find(',');
    auto item = list.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (!item.empty()) out.emplace_back(item);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
  }
  return out;
}

bool is_allowed_local_service(std::string_view url, const std::vector<std::string>& allowed) {
  for (const auto& entry : allowed) {
    // Apart from trailing slashes the texts must be identical; another port, path or letter case
    // does not match.
    if (trimmed(url) == trimmed(entry)) return true;
  }
  return false;
}

std::optional<std::string> base_url_problem(std::string_view url, const std::vector<std::string>& allowed) {
  if (is_allowed_local_service(url, allowed)) return std::nullopt;
  auto parsed = boost::urls::parse_absolute_uri(url);
  if (!parsed) return "The API base URL is not a valid address";
  if (parsed->scheme() != "http" && parsed->scheme() != "https") {
    return "The API base URL must start with http:// or https://";
  }
  if (parsed->has_userinfo()) return "The API base URL may not contain a user name or password";
  const std::string host = parsed->host_address();
  if (host.empty()) return "The API base URL has no host";
  boost::system::error_code ec;
  // An error here only means that the host is a name, not a literal address; the name test below
  // then decides.
  const auto address = boost::asio::ip::make_address(host, ec);
  std::string lower;
  for (char c : host) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool local_name = lower == "localhost" || lower.ends_with(".localhost") || lower.ends_with(".local");
  if ((!ec && !is_public_address(address)) || local_name) {
    return "The API base URL may not point to this machine or a private network";
  }
  return std::nullopt;
}

}  // namespace tavrel::ai
