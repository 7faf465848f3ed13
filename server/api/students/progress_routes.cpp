/*
 * Serves the signed-in student's points summary and knowledge map and lets them unlock a feature.
 * The handlers take the user id from the session, so a request cannot name another student. The
 * rules live in the domain functions, and the code here turns their outcomes into HTTP answers.
 */
#include "api/students/progress_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "domain/gamification.hpp"
#include "domain/learning_insights.hpp"

namespace tavrel::api {

namespace {

constexpr std::size_t kMaxFeatureNameLength = 100;

http::Response gamification(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  return http::json_response(200, domain::gamification_summary(services.store, session.user.id));
}

http::Response unlock_feature(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  // The name is only checked for presence and length here. Whether such a feature exists is
  // decided by the unlock itself.
  const auto feature = body.required_text("featureName", kMaxFeatureNameLength, "featureName is required");
  switch (domain::unlock_feature(services.store, session.user.id, feature)) {
    case domain::UnlockOutcome::Unlocked:
    case domain::UnlockOutcome::AlreadyUnlocked:
      // Unlocking a feature again gives the same success as the first time, so a repeated request
      // does not show the student an error.
      break;
    case domain::UnlockOutcome::UnknownFeature:
      // This case and the next ones have no break because refuse does not return. Replacing it
      // with something that returns would let control fall through to the next refusal.
      refuse(404, "Feature not found");
    case domain::UnlockOutcome::BelowPrice:
      refuse(409, "Not enough points");
    case domain::UnlockOutcome::NoProfile:
      refuse(404, "Student profile not found");
  }
  return http::json_response(200, boost::json::object{{"success", true}, {"featureName", feature}});
}

http::Response knowledge_heatmap(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  return http::json_response(200, domain::knowledge_map(services.store, session.user.id));
}

}  // namespace

void register_student_progress(http::Router& router, Services& services) {
  router.route("/api/students/gamification")
      .get(endpoint(services, {.log_message = "Error fetching gamification data:"}, gamification));
  router.route("/api/students/unlock-feature")
      .post(endpoint(services, {.log_message = "Error unlocking feature:"}, unlock_feature));
  router.route("/api/students/knowledge-heatmap")
      .get(endpoint(services, {.log_message = "Error fetching knowledge heatmap:"}, knowledge_heatmap));
}

}  // namespace tavrel::api
