#pragma once
// Facts about an incoming request that the server decides before any endpoint runs.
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

}  // namespace tavrel::http
