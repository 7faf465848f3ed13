/*
 * Lets the session layer look up accounts and end sessions without knowing the store or the
 * settings behind them. Both are held by reference, so they must outlive this object.
 */
#pragma once
// Accounts for the session layer, read from the store.
#include "auth/session.hpp"
#include "model/store.hpp"
#include "settings/platform_settings.hpp"

namespace tavrel {

class StoreUserDirectory : public auth::UserDirectory {
 public:
  StoreUserDirectory(model::Store& store, const settings::PlatformSettings& settings)
      : store_(store), settings_(settings) {}
  std::optional<auth::UserAccount> find_by_email(const std::string& email) override;
  std::optional<auth::UserAccount> find_by_id(const std::string& id) override;
  void end_sessions(const std::string& id) override;
  void end_session(const std::string& user_id, const std::string& session_id, std::int64_t until_ms) override;
  void record_sign_in(const std::string& user_id) override;
  // Asked of the settings on each call and not kept here, unlike a value copied at construction.
  std::int64_t session_lifetime_seconds() override { return settings_.session_lifetime_seconds(); }

 private:
  model::Store& store_;
  const settings::PlatformSettings& settings_;
};

}  // namespace tavrel
