#pragma once
// The platform settings administrators change at run time: stored in the store, read on every use
// (so every server process sees a change at once), with defaults from the environment. Secrets are
// write-only: stored sealed with a key derived from the session secret, never answered or logged.
//
//   PlatformSettings settings(store, SettingsDefaults::from_env(config), config.session_secret);
//   if (!settings.self_registration()) ...;
//   auto stored = settings.update(changes);   // std::invalid_argument on a bad value
#include <cstdint>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "auth/token.hpp"
#include "core/config.hpp"
#include "model/store.hpp"

namespace tavrel::settings {

// The cloud AI policy's settings, as the store names them: "true" turns cloud models on (off when
// unset); the quota is a whole number of calls per user and UTC day.
inline constexpr const char* kCloudModelsSetting = "ai.cloudModelsEnabled";
inline constexpr const char* kCloudDailyQuotaSetting = "ai.cloudDailyQuota";
inline constexpr int kDefaultCloudDailyQuota = 20;

struct SettingsDefaults {
  bool self_registration = true;
  bool email_verification = false;
  std::string smtp_host;
  std::int64_t smtp_port = 587;
  std::string smtp_user;
  // Hours; by default the sessions' own 30 days.
  std::int64_t session_timeout_hours = 720;
  bool smtp_password_configured = false;
  bool jwt_secret_configured = false;

  // PUBLIC_SELF_REGISTRATION, PUBLIC_EMAIL_VERIFICATION, SMTP_*, SESSION_TIMEOUT, JWT_SECRET.
  static SettingsDefaults from_env();
};

class PlatformSettings {
 public:
  PlatformSettings(model::Store& store, SettingsDefaults defaults, const std::string& session_secret);

  // Every setting as the settings page shows it: stored values over the defaults, the database's type
  // and masked URL (read-only), secrets as "" with a flag saying whether one is set.
  boost::json::object current() const;

  bool self_registration() const;
  std::int64_t session_lifetime_seconds() const;

  // Checks every change, then stores them together; returns the names of the settings stored.
  // Throws std::invalid_argument naming the first bad or unknown setting (nothing is stored then).
  std::vector<std::string> update(const boost::json::object& changes);

 private:
  std::optional<boost::json::value> stored(const std::string& name) const;

  model::Store& store_;
  SettingsDefaults defaults_;
  auth::TokenCodec sealer_;
};

}  // namespace tavrel::settings
