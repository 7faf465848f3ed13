#pragma once
// Facts about an incoming request that the server decides before any endpoint runs.
#include <optional>
#include <string>
#include <string_view>

#include "core/http_types.hpp"

namespace tavrel::http {

// The address a request comes from: the connection's peer; behind a trusted reverse proxy
// (TRUST_PROXY), the address that proxy appended to X-Forwarded-For, which is the right-most entry.
// Entries further left are whatever the client sent and are never used.
std::string client_address(const Request& request, std::string_view peer, bool trust_proxy);

// `s` without the spaces and tabs around it (a header value's optional whitespace).
std::string_view trim_header_space(std::string_view s);

// True when a "%" is not followed by two hexadecimal digits (such an address is answered 400).
bool has_bad_escape(std::string_view text);

// The request target with its path in the one spelling every later stage (rate limits, the request
// chain, the router, the files) compares: an absolute form reduced to its path, repeated slashes
// collapsed, escapes of letters, digits and "-._~" decoded and other escapes in upper case, "." and ".."
// segments resolved. The query is kept as sent. nullopt for a target that has no such spelling: not a
// path, a malformed escape in the path, or ".." above the root.
std::optional<std::string> canonical_target(std::string_view target);

// The key per-address limits count under: an IPv4 address as it is, an IPv6 address by its /64 network
// (one subscriber usually holds a whole /64), an IPv4-mapped IPv6 address as the IPv4 address.
std::string address_key(std::string_view address);

}  // namespace tavrel::http
