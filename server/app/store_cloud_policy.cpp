/*
 * Decides whether a user may make one more cloud AI call, from settings and counts in the store.
 * admit returns normally to allow the call and throws CloudRefused otherwise. The settings are
 * read at every call, so a change applies without a restart.
 */
#include "app/store_cloud_policy.hpp"

#include <charconv>

#include "model/account_state.hpp"
#include "model/time.hpp"

namespace tavrel {

namespace {

int daily_quota(model::Database& db) {
  auto text = model::platform_setting(db, kCloudDailyQuotaSetting);
  if (!text) return kDefaultCloudDailyQuota;
  int quota = 0;
  auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), quota);
  // The whole text must be a number that fits an int: "20x" or "-1" gives the default, while "0"
  // is kept as a quota of none.
  if (ec != std::errc{} || ptr != text->data() + text->size() || quota < 0) return kDefaultCloudDailyQuota;
  return quota;
}

}  // namespace

void StoreCloudPolicy::admit(const std::string& user_id, const std::string& model) {
  auto& db = store_.database();
  // Off unless the setting is exactly "true"; a missing setting counts as off.
  if (model::platform_setting(db, kCloudModelsSetting).value_or("false") != "true") {
    throw ai::CloudRefused(403, "Cloud AI models are turned off by the administrators; choose a local model");
  }
  if (user_id.empty()) throw ai::CloudRefused(403, "Cloud AI models are only available to signed-in users");
  // Whole days since the epoch: 90,000,000 ms divided by 86,400,000 is day 1.
  const std::int64_t day = model::to_ms(model::now()) / (24LL * 3600 * 1000);
  const int quota = daily_quota(db);
  if (!model::take_cloud_ai_call(db, user_id, day, quota)) {
    throw ai::CloudRefused(429, "You have used today's " + std::to_string(quota) +
                                    " cloud AI requests; local models remain available, and the count starts "
                                    "again tomorrow (UTC)");
  }
}

}  // namespace tavrel
