#include "core/origin_policy.hpp"

#include <algorithm>

#include <boost/beast/core/string.hpp>

#include "core/responses.hpp"

namespace tavrel::http {

namespace {

// "scheme://host[:port]" of a URL, lower-cased; the URL itself when it has no path.
std::string origin_of(std::string_view url) {
  auto scheme_end = url.find("://");
  if (scheme_end != std::string_view::npos) {
    auto path = url.find('/', scheme_end + 3);
    if (path != std::string_view::npos) url = url.substr(0, path);
  }
  std::string out(url);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

OriginPolicy::OriginPolicy(std::vector<std::string> allowed) {
  for (auto& entry : allowed) {
    if (entry == "*") any_ = true;
    allowed_.push_back(origin_of(entry));
  }
}

bool OriginPolicy::allows(const Request& request, bool /*secure*/) const {
  auto it = request.find(Field::origin);
  if (it == request.end() || any_) return true;
  const std::string origin = origin_of(it->value());
  const std::string host(request[Field::host]);
  // Our own pages, by either scheme: behind a proxy that ends TLS without saying so (no
  // TRUST_PROXY), a page of https://host reaches us as plain http.
  if (!host.empty() && (origin == origin_of("http://" + host) || origin == origin_of("https://" + host))) {
    return true;
  }
  return std::find(allowed_.begin(), allowed_.end(), origin) != allowed_.end();
}

bool OriginPolicy::allows_change(const Request& request, bool secure) const {
  const auto verb = request.method();
  if (verb == Verb::get || verb == Verb::head || verb == Verb::options) return true;
  return allows(request, secure);
}

Response foreign_origin_response() {
  return error_response(403, "Cross-site request refused: this page's origin may not act on this server");
}

}  // namespace tavrel::http
