/*
 * Maps UserAISettings to its table and gives its JSON form, with both sealed keys marked as hidden
 * from JSON.
 */
#include "model/ai_settings.hpp"

namespace tavrel::model {

const Table<UserAISettings>& UserAISettings::table() {
  // The nullptr fills the creation-time position, since this struct only has updatedAt.
  static const Table<UserAISettings> t(
      "user_ai_settings",
      {column("id", &UserAISettings::id), column("userId", &UserAISettings::userId),
       column("settings", &UserAISettings::settings),
       column("apiKeySealed", &UserAISettings::apiKeySealed, hidden_from_json()),
       column("searchApiKeySealed", &UserAISettings::searchApiKeySealed, hidden_from_json()),
       column("updatedAt", &UserAISettings::updatedAt)},
      nullptr, &UserAISettings::updatedAt);
  return t;
}

boost::json::object UserAISettings::to_json() const {
  return entity_json(*this);
}

}  // namespace tavrel::model
