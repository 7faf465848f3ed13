/*
 * Reads single query parameters, treating unusable values as absent, while an overlong search text
 * is refused.
 */
#include "api/common/query_params.hpp"

#include "api/common/refusal.hpp"
#include "api/common/json_body.hpp"
#include "api/common/text_checks.hpp"

namespace tavrel::api {

std::optional<std::string> single_query(const http::RequestContext& ctx, std::string_view name) {
  auto values = ctx.query_values(name);
  if (values.size() != 1 || values.front().empty() || !is_valid_utf8(values.front())) return std::nullopt;
  return std::move(values.front());
}

std::optional<std::string> search_query(const http::RequestContext& ctx) {
  auto text = single_query(ctx, "search");
  if (!text) return std::nullopt;
  auto term = trim(*text);
  if (term.empty()) return std::nullopt;
  // Measured after trimming and in characters, so surrounding white space and multi-byte letters
  // don't use up the 200.
  if (utf8_length(term) > 200) refuse(400, "Search text must be at most 200 characters");
  return term;
}

}  // namespace tavrel::api
