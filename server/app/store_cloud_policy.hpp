#pragma once
// The cloud AI policy kept in the store: the administrators' switch and the per-user daily quota
// (platform settings, see model/account_state.hpp), and the count of each user's calls per UTC day.
#include "ai/cloud_policy.hpp"
#include "model/store.hpp"
#include "settings/platform_settings.hpp"

namespace tavrel {

using settings::kCloudDailyQuotaSetting;
using settings::kCloudModelsSetting;
using settings::kDefaultCloudDailyQuota;

class StoreCloudPolicy : public ai::CloudPolicy {
 public:
  explicit StoreCloudPolicy(model::Store& store) : store_(store) {}
  void admit(const std::string& user_id, const std::string& model) override;

 private:
  model::Store& store_;
};

}  // namespace tavrel
