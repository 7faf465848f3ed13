#pragma once
// A window on a list that grows without bound. `?limit=N` (1 to 500) answers the first N rows;
// when more may follow, the answer's "X-Next-Cursor" header holds a cursor, and `?cursor=C` (with or
// without `limit`) answers the rows after it. A list read with a default page size answers that many rows
// when no `limit` is given (every list a user fills without bound: canvases, messages, chat history,
// shared work); one read without a default answers the whole list when no `limit` is given. Rows are
// ordered by their time and then their id, so a cursor stays valid while rows are added.
//
//   auto page = page_request(ctx, kDefaultPageSize);
//   auto rows = repo.find_many(paged(query, &CanvasElement::createdAt, model::Order::Asc, page));
//   auto res = http::json_response(200, model::to_json_array(rows));
//   set_next_cursor(res, page, rows, &CanvasElement::createdAt);
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/request_context.hpp"
#include "core/responses.hpp"
#include "model/query.hpp"
#include "model/time.hpp"

namespace tavrel::api {

inline constexpr std::int64_t kMaxPageSize = 500;
// The window of a list read without `limit`, where the list has a default.
inline constexpr std::int64_t kDefaultPageSize = 100;

struct PageRequest {
  std::optional<std::int64_t> limit;
  // The last row of the previous window.
  std::optional<model::Timestamp> after_time;
  std::string after_id;
};

// Reads `limit` and `cursor`; refuses with 400 when either is malformed, or when a cursor comes without
// a limit and there is no `default_limit`. Without `limit` the window is `default_limit` rows, if given.
PageRequest page_request(const http::RequestContext& ctx, std::optional<std::int64_t> default_limit = std::nullopt);

std::string cursor_of(model::Timestamp time, const std::string& id);
void add_next_cursor(http::Response& res, const std::string& cursor);

// The query ordered by (time, id) and cut to the page.
template <class E>
model::Query<E> paged(model::Query<E> query, model::Timestamp E::*time, model::Order order, const PageRequest& page) {
  if (page.after_time) {
    const auto t = *page.after_time;
    if (order == model::Order::Asc) {
      query.where(model::gt(time, t) || (model::eq(time, t) && model::gt(&E::id, page.after_id)));
    } else {
      query.where(model::lt(time, t) || (model::eq(time, t) && model::lt(&E::id, page.after_id)));
    }
  }
  query.order_by(time, order).order_by(&E::id, order);
  if (page.limit) query.limit(*page.limit);
  return query;
}

// Sets "X-Next-Cursor" when the page is full, so more rows may follow.
template <class E>
void set_next_cursor(http::Response& res, const PageRequest& page, const std::vector<E>& rows,
                     model::Timestamp E::*time) {
  if (!page.limit || rows.empty() || static_cast<std::int64_t>(rows.size()) < *page.limit) return;
  add_next_cursor(res, cursor_of(rows.back().*time, rows.back().id));
}

}  // namespace tavrel::api
