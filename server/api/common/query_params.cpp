#include "api/common/query_params.hpp"

#include "api/common/refusal.hpp"
#include "api/common/request_fields.hpp"
#include "api/common/text_checks.hpp"

namespace tavrel::api {

std::optional<std::string> single_query(const http::RequestContext& ctx, std::string_view name) {
  std::string_view target = ctx.request().target();
  const auto q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view rest = target.substr(q + 1);
  std::optional<std::string> found;
  int seen = 0;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    const auto eq = pair.find('=');
    if (http::percent_decode(pair.substr(0, eq), true) != name) continue;
    if (++seen > 1) return std::nullopt;
    if (eq != std::string_view::npos) found = http::percent_decode(pair.substr(eq + 1), true);
  }
  if (!found || found->empty() || !is_valid_utf8(*found)) return std::nullopt;
  return found;
}

std::optional<std::string> search_query(const http::RequestContext& ctx) {
  auto text = single_query(ctx, "search");
  if (!text) return std::nullopt;
  auto term = trim(*text);
  if (term.empty()) return std::nullopt;
  if (utf8_length(term) > 200) refuse(400, "Search text must be at most 200 characters");
  return term;
}

}  // namespace tavrel::api
