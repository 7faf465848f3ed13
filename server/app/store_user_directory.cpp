/*
 * Gives the session layer its accounts from the store's users and writes sign-ins and session
 * endings back to the same database. Both lookups go through one helper, which adds to the user
 * row the session epoch and the ended sessions that the session layer compares with each token.
 */
#include "app/store_user_directory.hpp"

#include "model/account_state.hpp"

namespace tavrel {

namespace {

// An unknown user comes back empty before either session query runs. A found one costs those two
// queries on top of the lookup itself.
std::optional<auth::UserAccount> account_of(model::Store& store, std::optional<model::User> user) {
  if (!user) return std::nullopt;
  return auth::UserAccount{user->id,
                           user->email,
                           user->name,
                           user->role,
                           user->password,
                           model::session_epoch(store.database(), user->id),
                           model::ended_sessions(store.database(), user->id, model::to_ms(model::now())),
                           user->awaitingApproval};
}

}  // namespace

std::optional<auth::UserAccount> StoreUserDirectory::find_by_email(const std::string& email) {
  return account_of(store_, store_.user().find_by_email(email));
}

std::optional<auth::UserAccount> StoreUserDirectory::find_by_id(const std::string& id) {
  return account_of(store_, store_.user().find(id));
}

void StoreUserDirectory::end_sessions(const std::string& id) {
  model::raise_session_epoch(store_.database(), id);
}

// The session service passes as `until_ms` a time one full session lifetime ahead, in milliseconds
// since the epoch.
void StoreUserDirectory::end_session(const std::string& user_id, const std::string& session_id,
                                     std::int64_t until_ms) {
  model::end_session(store_.database(), user_id, session_id, until_ms);
}

void StoreUserDirectory::record_sign_in(const std::string& user_id) {
  // A plain column write: the account's update time stays the time of its last edit.
  model::Statement statement{"UPDATE users SET last_login = :p0 WHERE id = :p1",
                             {model::to_ms(model::now()), user_id}};
  store_.database().execute(statement);
}

}  // namespace tavrel
