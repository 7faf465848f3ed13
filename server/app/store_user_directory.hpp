#pragma once
// Accounts for the session layer, read from the store.
#include "auth/session.hpp"
#include "model/store.hpp"

namespace tavrel {

class StoreUserDirectory : public auth::UserDirectory {
 public:
  explicit StoreUserDirectory(model::Store& store) : store_(store) {}
  std::optional<auth::UserAccount> find_by_email(const std::string& email) override;
  std::optional<auth::UserAccount> find_by_id(const std::string& id) override;
  void end_sessions(const std::string& id) override;

 private:
  model::Store& store_;
};

}  // namespace tavrel
