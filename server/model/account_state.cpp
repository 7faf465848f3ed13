/*
 * Reads and writes small per-account and platform-wide rows with plain SQL on whatever Database
 * the caller passes in. Nothing is kept in memory between calls, so races between parallel callers
 * are settled by the database. Writes that may find no row share one pattern: try the UPDATE,
 * INSERT when it changed nothing, and go back to the UPDATE when the insert hits a unique key.
 * Epochs and settings use it through update_or_insert, the daily counters through
 * take_counted_use, which adds a limit.
 */
#include "model/account_state.hpp"

#include "model/errors.hpp"
#include "model/time.hpp"

namespace tavrel::model {

namespace {

// Two rounds are normally enough: an insert that loses to another leaves a row that the next
// update finds. The bound keeps a row that keeps vanishing in between from looping forever.
constexpr int kAttempts = 5;

// No row and a NULL column both come back as nullopt, and rows after the first are ignored.
std::optional<std::int64_t> single_integer(Database& db, const Statement& statement) {
  auto rows = db.query(statement, {Slot::Integer});
  if (rows.empty() || rows.front().front().null) return std::nullopt;
  return rows.front().front().integer;
}

// Runs `update`; when it changed no row, `insert`; an insert that lost a race to another one
// goes back to the update.
void update_or_insert(Database& db, const Statement& update, const Statement& insert) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (db.execute(update) > 0) return;
    try {
      db.execute(insert);
      return;
    } catch (const UniqueViolation&) {
    }
  }
  throw StoreError("a row could not be written after several attempts");
}

}  // namespace

// An account without a row is in epoch 0, so no row is needed until the first raise.
std::int64_t session_epoch(Database& db, const std::string& user_id) {
  return single_integer(db, {"SELECT epoch FROM account_sessions WHERE user_id = :p0", {user_id}})
      .value_or(0);
}

// The database does the addition, so parallel raises each count. A missing row reads as 0, which
// is why the insert writes 1: the epoch goes 0, 1, 2.
void raise_session_epoch(Database& db, const std::string& user_id) {
  update_or_insert(db, {"UPDATE account_sessions SET epoch = epoch + 1 WHERE user_id = :p0", {user_id}},
                   {"INSERT INTO account_sessions (user_id, epoch) VALUES (:p0, 1)", {user_id}});
}

std::vector<std::string> ended_sessions(Database& db, const std::string& user_id, std::int64_t now_ms) {
  std::vector<std::string> ids;
  for (auto& row : db.query({"SELECT session_id FROM ended_sessions WHERE user_id = :p0 AND until_at > :p1",
                             {user_id, now_ms}},
                            {Slot::Text})) {
    ids.push_back(row.front().text);
  }
  return ids;
}

void end_session(Database& db, const std::string& user_id, const std::string& session_id, std::int64_t until_ms) {
  // Uses the opposite test to ended_sessions: an entry whose until_at equals the current time is
  // dropped here and not listed there.
  db.execute({"DELETE FROM ended_sessions WHERE user_id = :p0 AND until_at <= :p1", {user_id, to_ms(now())}});
  try {
    db.execute({"INSERT INTO ended_sessions (session_id, user_id, until_at) VALUES (:p0, :p1, :p2)",
                {session_id, user_id, until_ms}});
  } catch (const UniqueViolation&) {
    // Ended already (two sign-outs of one session at once).
  }
}

std::optional<std::string> platform_setting(Database& db, const std::string& name) {
  auto rows = db.query({"SELECT value FROM platform_settings WHERE name = :p0", {name}}, {Slot::Text});
  if (rows.empty() || rows.front().front().null) return std::nullopt;
  return rows.front().front().text;
}

void set_platform_setting(Database& db, const std::string& name, const std::string& value) {
  // Read once, so the update, the insert and any repeat carry the same time.
  const std::int64_t at = to_ms(model::now());
  // Values bind by position, and the two statements order them differently: value, time, name for
  // the update, but name, value, time for the insert.
  update_or_insert(
      db, {"UPDATE platform_settings SET value = :p0, updated_at = :p1 WHERE name = :p2", {value, at, name}},
      {"INSERT INTO platform_settings (name, value, updated_at) VALUES (:p0, :p1, :p2)", {name, value, at}});
}

namespace {

// Counts one use in `table` (columns user_id, day, calls) unless `limit` uses were counted already.
bool take_counted_use(Database& db, const std::string& table, const std::string& user_id, std::int64_t day,
                      int limit) {
  // Needed because the insert below writes calls = 1 without looking at the limit.
  if (limit <= 0) return false;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // The limit test and the increment are one statement, so parallel calls can't both pass it.
    if (db.execute({"UPDATE " + table + " SET calls = calls + 1 WHERE user_id = :p0 AND day = :p1 AND calls < :p2",
                    {user_id, day, std::int64_t{limit}}}) > 0) {
      return true;
    }
    // Tells the two reasons for an unchanged row apart. With limit 3, the first use inserts 1, the
    // next two raise it to 2 and 3, and the fourth finds the row here and is refused.
    if (single_integer(db, {"SELECT calls FROM " + table + " WHERE user_id = :p0 AND day = :p1", {user_id, day}})) {
      return false;  // the day's row exists and is at the limit
    }
    try {
      // A table name can't be a bound parameter, so it is joined into the text; the functions
      // below pass fixed names.
      db.execute({"INSERT INTO " + table + " (user_id, day, calls) VALUES (:p0, :p1, 1)", {user_id, day}});
      return true;
    } catch (const UniqueViolation&) {
    }
  }
  throw StoreError("a use could not be counted in " + table);
}

}  // namespace

bool take_cloud_ai_call(Database& db, const std::string& user_id, std::int64_t day, int limit) {
  return take_counted_use(db, "cloud_ai_usage", user_id, day, limit);
}

bool take_group_join_attempt(Database& db, const std::string& user_id, std::int64_t day, int limit) {
  return take_counted_use(db, "group_join_attempts", user_id, day, limit);
}

bool take_course_join_attempt(Database& db, const std::string& user_id, std::int64_t day, int limit) {
  return take_counted_use(db, "course_join_attempts", user_id, day, limit);
}

// Only looks, without counting a use; a day without a row is 0.
int cloud_ai_calls(Database& db, const std::string& user_id, std::int64_t day) {
  return static_cast<int>(
      single_integer(db,
                     {"SELECT calls FROM cloud_ai_usage WHERE user_id = :p0 AND day = :p1", {user_id, day}})
          .value_or(0));
}

}  // namespace tavrel::model
