#pragma once
// A user's saved AI settings: the plain fields as one JSON object text, the two API keys sealed.
#include <boost/json/object.hpp>

#include <string>

#include "model/table.hpp"
#include "model/time.hpp"

namespace tavrel::model {

struct UserAISettings {
  std::string id;
  std::string userId;                // unique
  std::string settings = "{}";       // JSON object text, without the keys
  std::string apiKeySealed;          // "" when none is stored; never in JSON answers
  std::string searchApiKeySealed;    // "" when none is stored; never in JSON answers
  Timestamp updatedAt{};
  static const Table<UserAISettings>& table();
  boost::json::object to_json() const;
};

}  // namespace tavrel::model
