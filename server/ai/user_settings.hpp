#pragma once
// Users' AI settings: the settings object that the settings form loads and saves whole, stored per
// user with the two API keys sealed (never answered back: a stored key reads as a placeholder), and
// the reply profile that the AI endpoints draw from them.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "ai/reply_provider.hpp"
#include "auth/token.hpp"
#include "core/config.hpp"
#include "model/ai_settings.hpp"
#include "model/store.hpp"

namespace tavrel::ai {

// What GET answers for a stored key, and what a save may send back to keep it.
inline constexpr std::string_view kStoredKeyPlaceholder = "********";
// The default and placeholder base URL of the settings form.
inline constexpr std::string_view kDefaultCloudBaseUrl = "https://api.openai.com/v1";

// A save that can't be taken as it is; the message says why (no key material in it).
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The settings of this feature, read from the environment once, when the server starts:
// AI_SETTINGS_SECRET seals the saved keys (without it no key can be saved); AI_ALLOWED_BASE_URLS
// lists base URLs on this machine or a private network that users may choose anyway (a self-hosted
// model server), besides the server's Ollama address.
struct UserSettingsEnv {
  std::string secret;
  std::string allowed_base_urls;
  static UserSettingsEnv from_env();
};

class UserSettingsService {
 public:
  UserSettingsService(const Config& config, model::Store& store, const UserSettingsEnv& env = UserSettingsEnv::from_env());

  // Every field of the settings object: defaults merged with what is stored, keys as placeholders.
  boost::json::object load(const std::string& user_id) const;
  // Validates `fields` (the form's whole object; missing fields keep their stored values), seals new
  // keys and stores the result; returns what load() would answer now. Throws SettingsError.
  boost::json::object save(const std::string& user_id, const boost::json::object& fields) const;

  // The API key a model listing should use: `given`, or the stored one when the placeholder is given.
  std::string key_for_listing(const std::string& user_id, std::string_view given) const;

  // How replies for this user are made: their own settings, or the server's defaults when they chose
  // no provider with a usable key. Nobody's replies run on another person's settings.
  struct ReplyProfile {
    std::shared_ptr<ReplyProvider> provider;  // null: the server's own services (the AI pool's provider)
    std::string model;        // the chosen model; empty keeps the model the request names
    std::string system_line;  // persona and language; empty when the user saved nothing
  };
  ReplyProfile reply_profile(const std::string& user_id) const;

  // The local addresses users may choose (see UserSettingsEnv).
  const std::vector<std::string>& allowed_local() const { return allowed_local_; }

 private:
  struct Stored {
    boost::json::object fields;  // merged with the defaults
    std::string api_key;         // opened; empty when none
  };
  std::optional<Stored> stored(const std::string& user_id) const;
  std::optional<Stored> stored(const std::string& user_id, model::Database& db) const;
  // The save itself, inside save()'s transaction. Throws SettingsError.
  void merge_and_store(model::Database& db, const std::string& user_id, const boost::json::object& fields) const;

  std::optional<std::string> open(const std::string& sealed) const;

  const Config& config_;
  model::Store& store_;
  // Seals the saved keys; none without AI_SETTINGS_SECRET (then no key can be saved).
  std::optional<auth::TokenCodec> sealer_;
  std::vector<std::string> allowed_local_;
};

// The default settings object (what a user who never saved sees).
boost::json::object default_ai_settings();

// The instruction sentence for a mentor persona and answer language ("" for unknown values).
std::string persona_line(std::string_view persona, std::string_view language);

}  // namespace tavrel::ai
