#pragma once
// Pages of other sites may not act here with the visitor's cookies: a state-changing request
// (POST, PUT, PATCH, DELETE) or a real-time handshake whose Origin is neither this server's own
// (the scheme and Host the request came to) nor an allowed one is refused. Requests without an
// Origin header (programs, not pages) pass.
#include <string>
#include <vector>

#include "core/http_types.hpp"

namespace tavrel::http {

class OriginPolicy {
 public:
  // `allowed`: full origins such as "https://portal.example.org" (a path after them is ignored);
  // "*" lets every origin through (the protocol conformance server, which has no cookies to protect).
  explicit OriginPolicy(std::vector<std::string> allowed = {});

  // True when the request's Origin, if any, may act here. `secure`: the request came over HTTPS.
  bool allows(const Request& request, bool secure) const;
  // State-changing methods only: GET, HEAD and OPTIONS always pass.
  bool allows_change(const Request& request, bool secure) const;

 private:
  std::vector<std::string> allowed_;
  bool any_ = false;
};

// The answer to a refused request.
Response foreign_origin_response();

}  // namespace tavrel::http
