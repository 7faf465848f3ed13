#pragma once
// The cloud AI policy kept in the store: the administrators' switch and the per-user daily quota
// (platform settings, see model/account_state.hpp), and the count of each user's calls per UTC day.
#include "ai/cloud_policy.hpp"
#include "model/store.hpp"

namespace tavrel {

// Setting names, for the administration pages: "true" turns cloud models on (off when unset);
// the quota is a whole number of calls per user and day.
inline constexpr const char* kCloudModelsSetting = "ai.cloudModelsEnabled";
inline constexpr const char* kCloudDailyQuotaSetting = "ai.cloudDailyQuota";
inline constexpr int kDefaultCloudDailyQuota = 20;

class StoreCloudPolicy : public ai::CloudPolicy {
 public:
  explicit StoreCloudPolicy(model::Store& store) : store_(store) {}
  void admit(const std::string& user_id, const std::string& model) override;

 private:
  model::Store& store_;
};

}  // namespace tavrel
