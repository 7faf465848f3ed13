/*
 * Answers with the signed-in student's points for each day of a chosen period, plus streak, total
 * points and average score. The handler folds the activities between start and now into a map by
 * day, then walks the days of the period and looks each one up. Totals come from the analytics row
 * first and the student profile second. One reading of the clock serves the query, the day steps
 * and the streak, so all three share the same end.
 */
#include "api/analytics/progress_routes.hpp"

#include <map>

#include "analytics/class_insights.hpp"
#include "api/analytics/day_steps.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "domain/gamification.hpp"

namespace tavrel::api {

namespace {

using model::DailyActivity;

int period_days(const std::string& period) {
  if (period == "7d") return 7;
  if (period == "90d") return 90;
  return 30;  // "30d" and anything unknown
}

// The first of the stored value and the fallback that is not zero, else 0.
template <class T>
T first_non_zero(std::optional<T> preferred, std::optional<T> fallback) {
  // A stored 0 counts as not filled in: 0 with a fallback of 40 gives 40.
  if (preferred && *preferred != 0) return *preferred;
  if (fallback && *fallback != 0) return *fallback;
  return 0;
}

http::Response progress(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx, "Unauthorized - Please log in");
  std::string period = ctx.query("period").value_or("");
  if (period.empty()) period = "30d";
  // The period is echoed in the answer, so text that is not valid UTF-8 is refused before it can
  // reach the JSON.
  if (!is_valid_utf8(period)) refuse(400, "Invalid period");

  const auto now = model::now();
  const auto start = now - std::chrono::days(period_days(period));
  auto activities = services.store.dailyActivity().find_many(
      model::Query<DailyActivity>(model::eq(&DailyActivity::studentId, session.user.id) &&
                                  model::between(&DailyActivity::date, start, now))
          .order_by(&DailyActivity::date));
  auto analytics = services.store.userAnalytics().find_by_user_id(session.user.id);
  auto profile = services.store.studentProfile().find_by_student_id(session.user.id);

  // The first activity of each UTC day counts; later ones that day are ignored.
  std::map<std::string, int> points_by_day;
  // emplace leaves an existing key untouched, so this relies on the query's order by date;
  // assigning with [] would keep the day's last activity instead.
  for (const auto& activity : activities) points_by_day.emplace(analytics::calendar_day(activity.date), activity.pointsEarned);

  boost::json::array dates, points;
  for (auto step : local_day_steps(start, now)) {
    auto day = analytics::calendar_day(step);
    auto it = points_by_day.find(day);
    // A day without activity gets 0 rather than a gap, which keeps points[i] paired with dates[i].
    points.emplace_back(it == points_by_day.end() ? 0 : it->second);
    dates.emplace_back(std::move(day));
  }

  // Either row may be absent. The analytics dereference inside decltype is not evaluated, so
  // naming the type needs no row.
  auto pick = [&](auto member_analytics, auto member_profile) {
    using T = std::decay_t<decltype((*analytics).*member_analytics)>;
    return first_non_zero<T>(analytics ? std::optional<T>((*analytics).*member_analytics) : std::nullopt,
                             profile ? std::optional<T>((*profile).*member_profile) : std::nullopt);
  };
  return http::json_response(
      200, boost::json::object{
               {"dates", std::move(dates)},
               {"points", std::move(points)},
               // A streak with no activity yesterday or today has lapsed, as everywhere it is shown.
               {"currentStreak", domain::shown_streak(services.store, session.user.id, now)},
               {"totalPoints", pick(&model::UserAnalytics::totalPoints, &model::StudentProfile::totalPoints)},
               {"averageScore", pick(&model::UserAnalytics::averageScore, &model::StudentProfile::averageScore)},
               {"period", period},
           });
}

}  // namespace

void register_analytics(http::Router& router, Services& services) {
  router.route("/api/analytics/progress")
      .get(endpoint(
          services,
          {.log_message = "Error fetching analytics progress:", .operation = "GET /api/analytics/progress"},
          progress));
}

}  // namespace tavrel::api
