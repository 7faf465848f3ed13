#include "api/common/repeatable_action.hpp"

#include <algorithm>

#include "api/common/json_body.hpp"
#include "api/common/text_checks.hpp"
#include "domain/action_receipts.hpp"
#include "model/errors.hpp"

namespace tavrel::api {

namespace {

constexpr const char* kHeader = "Idempotency-Key";
constexpr std::size_t kMaxLength = 64;

bool allowed(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

http::Response already_recorded() {
  return http::json_response(200, boost::json::object{{"success", true}, {"alreadyRecorded", true}});
}

}  // namespace

std::optional<std::string> repeatable_action_id(const http::RequestContext& ctx) {
  if (!ctx.has_header(kHeader)) return std::nullopt;
  auto id = ctx.header(kHeader);
  if (id.empty() || id.size() > kMaxLength || !std::all_of(id.begin(), id.end(), allowed)) {
    refuse_invalid("Idempotency-Key must be 1 to 64 letters, digits, '-' or '_'");
  }
  return id;
}

http::Response record_once(model::Store& store, const http::RequestContext& ctx, const std::string& user_id,
                           const std::function<void(model::Repositories&)>& write,
                           const std::function<http::Response()>& answer) {
  const auto action_id = repeatable_action_id(ctx);
  bool repeat = false;
  try {
    store.transaction(
        [&](model::Repositories& tx) {
          // The user's row is locked before anything that refers to it is written. Writing a row that
          // refers to the user takes a shared lock on the user's row (PostgreSQL, MariaDB); two actions
          // of one user that each held one and then asked for the row's exclusive lock (as counting the
          // day's points does) would wait for each other and one would fail as a deadlock.
          if (!tx.user().find_for_update(user_id)) throw model::StoreError("no such user");
          if (action_id && !domain::first_receipt(tx, user_id, *action_id)) {
            repeat = true;
            return;
          }
          write(tx);
        },
        model::TransactionMode::Locking);
  } catch (const model::UniqueViolation&) {
    // A repeat racing its first attempt collides on the receipt once the first commits.
    if (!action_id || !domain::has_receipt(store, user_id, *action_id)) throw;
    repeat = true;
  }
  return repeat ? already_recorded() : answer();
}

}  // namespace tavrel::api
