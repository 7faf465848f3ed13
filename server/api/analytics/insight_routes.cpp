/*
 * Answers three GET requests with insights about the signed-in student. Each handler takes the
 * session first and hands only its user id to a domain function, whose result becomes a 200 JSON
 * body. Whatever a handler throws is turned into an answer by the endpoint() wrapper applied at
 * registration.
 */
#include "api/analytics/insight_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "domain/cohort_comparison.hpp"
#include "domain/learning_insights.hpp"

namespace tavrel::api {

namespace {

http::Response weakness_analysis(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  return http::json_response(200, domain::weakest_topics(services.store, session.user.id));
}

http::Response suggestions(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  return http::json_response(200, domain::study_suggestions(services.store, session.user.id));
}

http::Response comparison(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  // Standing is shown to the student it belongs to only.
  auto asked_for = ctx.query("studentId");
  // A missing or empty studentId stands for the caller. The parameter is only compared, not used
  // for the lookup, so the answer below is about the session's user in every case.
  if (asked_for && !asked_for->empty() && *asked_for != session.user.id) refuse(403, "Forbidden");
  return http::json_response(200, domain::cohort_comparison(services.store, session.user.id));
}

}  // namespace

void register_analytics_insights(http::Router& router, Services& services) {
  router.route("/api/analytics/weakness-analysis")
      .get(endpoint(services, {.log_message = "Error fetching weakness analysis:"}, weakness_analysis));
  router.route("/api/analytics/suggestions")
      .get(endpoint(services, {.log_message = "Error fetching learning suggestions:"}, suggestions));
  router.route("/api/analytics/comparison")
      .get(endpoint(services, {.log_message = "Error fetching peer comparison:"}, comparison));
}

}  // namespace tavrel::api
