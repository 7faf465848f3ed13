#pragma once
// Small rows kept beside the entities: session epochs, platform settings and the daily count of
// cloud AI calls. Each function is one or two statements on `db` (a store, or a transaction's
// connection).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/statement.hpp"

namespace tavrel::model {

// Sessions are issued in the account's current epoch; raising it ends every session issued before.
std::int64_t session_epoch(Database& db, const std::string& user_id);
void raise_session_epoch(Database& db, const std::string& user_id);
// Sessions of the account ended one by one whose tokens may still be alive at `now_ms`.
std::vector<std::string> ended_sessions(Database& db, const std::string& user_id, std::int64_t now_ms);
// Remembers that one session ended, until `until_ms`; forgets the account's entries that ran out.
void end_session(Database& db, const std::string& user_id, const std::string& session_id, std::int64_t until_ms);

// Settings administrators change while the server runs, by name; nullopt when never set.
std::optional<std::string> platform_setting(Database& db, const std::string& name);
void set_platform_setting(Database& db, const std::string& name, const std::string& value);

// Counts one cloud AI call of the user on `day` (any fixed number per UTC day); false, counting
// nothing, when `limit` calls were already made that day.
bool take_cloud_ai_call(Database& db, const std::string& user_id, std::int64_t day, int limit);
// Counts one attempt of the user to join a group with an invite code on `day`; false, counting nothing,
// when `limit` attempts were made that day (codes are short, so guessing them must stay slow).
bool take_group_join_attempt(Database& db, const std::string& user_id, std::int64_t day, int limit);
// The same for joining a course with its join code.
bool take_course_join_attempt(Database& db, const std::string& user_id, std::int64_t day, int limit);
// Calls the user made on `day`.
int cloud_ai_calls(Database& db, const std::string& user_id, std::int64_t day);

}  // namespace tavrel::model
