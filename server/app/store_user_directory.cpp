#include "app/store_user_directory.hpp"

namespace tavrel {

namespace {

std::optional<auth::UserAccount> account_of(std::optional<model::User> user) {
  if (!user) return std::nullopt;
  return auth::UserAccount{user->id, user->email, user->name, user->role, user->password};
}

}  // namespace

std::optional<auth::UserAccount> StoreUserDirectory::find_by_email(const std::string& email) {
  return account_of(store_.user().find_by_email(email));
}

std::optional<auth::UserAccount> StoreUserDirectory::find_by_id(const std::string& id) {
  return account_of(store_.user().find(id));
}

}  // namespace tavrel
