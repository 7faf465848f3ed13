/*
 * Reads the limit and cursor query parameters into a PageRequest and writes the cursor that a
 * later request sends back. cursor_of and page_request must agree on one format, milliseconds, a
 * dot, then the row id, since one builds what the other splits. A limit or cursor that
 * single_query returns but that doesn't parse is refused.
 */
#include "api/common/page.hpp"

#include <charconv>

#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"

namespace tavrel::api {

namespace {

std::optional<std::int64_t> whole_number(std::string_view text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Requires the whole text to be consumed: `12x` stops at the x and gives nullopt.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

PageRequest page_request(const http::RequestContext& ctx, std::optional<std::int64_t> default_limit) {
  PageRequest page;
  auto limit = single_query(ctx, "limit");
  auto cursor = single_query(ctx, "cursor");
  if (limit) {
    page.limit = whole_number(*limit);
    if (!page.limit || *page.limit < 1 || *page.limit > kMaxPageSize)
      refuse(400, "limit must be a whole number from 1 to " + std::to_string(kMaxPageSize));
  } else {
    page.limit = default_limit;
  }
  if (cursor) {
    if (!page.limit) refuse(400, "cursor needs a limit");
    // "<milliseconds>.<id>", as set_next_cursor wrote it.
    const auto dot = cursor->find('.');
    auto ms = dot == std::string::npos ? std::nullopt : whole_number(std::string_view(*cursor).substr(0, dot));
    // Without a dot `ms` is empty and the id test is skipped. The split is at the first dot, so an
    // id may contain dots: `1500.a.b` is time 1500 and id `a.b`.
    if (!ms || !looks_like_id(std::string_view(*cursor).substr(dot + 1))) refuse(400, "Invalid cursor");
    page.after_time = model::timestamp_from_ms(*ms);
    page.after_id = cursor->substr(dot + 1);
  }
  return page;
}

std::string cursor_of(model::Timestamp time, const std::string& id) {
  return std::to_string(model::to_ms(time)) + "." + id;
}

void add_next_cursor(http::Response& res, const std::string& cursor) {
  res.set("X-Next-Cursor", cursor);
}

}  // namespace tavrel::api
