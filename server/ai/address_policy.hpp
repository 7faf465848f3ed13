#pragma once
// Where user-chosen AI addresses may lead: public hosts over http(s) only, never this machine or a
// private network (the server's own Ollama address excepted), so a saved base URL can't be used to
// reach services behind the server.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/ip/address.hpp>

namespace tavrel::ai {

// False for loopback, private (RFC 1918, unique-local), link-local, carrier-grade NAT, unspecified and
// multicast addresses, and their IPv4-mapped IPv6 forms.
bool is_public_address(const boost::asio::ip::address& address);

// The addresses users may choose although they are local: the server's Ollama and the operator's
// comma-separated list (AI_ALLOWED_BASE_URLS).
std::vector<std::string> allowed_local_services(std::string_view ollama_base_url, std::string_view operator_list);
bool is_allowed_local_service(std::string_view url, const std::vector<std::string>& allowed);

// Why `url` can't be a user's AI base URL, or nullopt when it can. The `allowed` addresses always
// can. Host names are checked again when they are resolved (see FetchRequest::public_only).
std::optional<std::string> base_url_problem(std::string_view url, const std::vector<std::string>& allowed);

}  // namespace tavrel::ai
