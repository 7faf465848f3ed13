#include "app/store_user_directory.hpp"

#include "model/account_state.hpp"

namespace tavrel {

namespace {

std::optional<auth::UserAccount> account_of(model::Store& store, std::optional<model::User> user) {
  if (!user) return std::nullopt;
  return auth::UserAccount{user->id, user->email, user->name, user->role, user->password,
                           model::session_epoch(store.database(), user->id)};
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

}  // namespace tavrel
