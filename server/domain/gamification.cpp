/*
 * Works out a student's points, streaks, achievements and feature unlocks from stored study
 * records. gamification_summary only reads: it loads the day rows once and derives streak facts,
 * achievements and recent days from them. Achievements are not stored but recomputed on each call,
 * so a changed rule also changes what past activity earned. The code relies on day rows and test
 * results being ordered oldest first. unlock_feature is the one writer; it takes no lock but
 * updates the profile only if the list it read is still there.
 */
#include "domain/gamification.hpp"

#include <algorithm>
#include <chrono>
#include <optional>

#include <boost/json.hpp>

#include "domain/study_activity.hpp"
#include "domain/study_record.hpp"
#include "model/errors.hpp"
#include "model/statement.hpp"

namespace tavrel::domain {

namespace {

using model::Timestamp;

// Bounds the retries in unlock_feature when other writers keep changing the same profile.
constexpr int kMaxUnlockAttempts = 50;
constexpr int kStripDays = 7;

// The three texts point to string literals, so copying or sorting these entries moves no text and
// needs no cleanup.
struct Achievement {
  const char* name;
  const char* description;
  const char* icon;
  Timestamp unlockedAt;
};

// The instant at which a running total over `rows` first reaches `target`.
template <class Amount>
std::optional<Timestamp> day_total_reaches(const std::vector<model::DailyActivity>& rows, int target,
                                           Amount amount) {
  int total = 0;
  for (const auto& row : rows) {
    // With target 50 and days of 20, 25 and 10 cards the total runs 20, 45, 55, so the third day
    // is returned. The result is the date of that row, not the moment within the day.
    total += amount(row);
    if (total >= target) return row.date;
  }
  return std::nullopt;
}

// The day on which a run of `length` consecutive active days was first completed.
std::optional<Timestamp> first_run_of(const std::vector<model::DailyActivity>& rows, int length) {
  int run = 0;
  std::optional<std::chrono::sys_days> previous;
  for (const auto& row : rows) {
    const auto day = std::chrono::floor<std::chrono::days>(row.date);
    // A further row for the same day neither lengthens nor breaks the run.
    if (previous && day == *previous) continue;
    // Activity on days 1, 2, 4, 5 and 6 gives runs of 1, 2, 1, 2, 3, so a length of 3 is first
    // reached on day 6. Only the dates count, not the amounts in the rows.
    run = previous && day == *previous + std::chrono::days(1) ? run + 1 : 1;
    previous = day;
    if (run >= length) return row.date;
  }
  return std::nullopt;
}

// Achievements are rules over the stored record; each is dated by the moment its rule was first met.
std::vector<Achievement> earned_achievements(model::Store& store, const std::string& student_id,
                                             const std::vector<model::DailyActivity>& rows) {
  std::vector<Achievement> out;
  // An empty date means the rule has not been met, and the achievement is left out.
  auto add = [&](const char* name, const char* description, const char* icon, std::optional<Timestamp> at) {
    if (at) out.push_back({name, description, icon, *at});
  };
  add("First Steps", "Complete your first study activity", "🌱",
      rows.empty() ? std::nullopt : std::optional<Timestamp>(rows.front().date));
  // The first element dates "Test Taker", and the search below stops at the first full score, so
  // both dates are right only while the results come oldest first.
  const auto results = scored_results(store, student_id);
  add("Test Taker", "Complete your first practice test", "📝",
      results.empty() ? std::nullopt : std::optional<Timestamp>(results.front().at));
  auto perfect = std::find_if(results.begin(), results.end(), [](const auto& r) { return r.percent >= 100.0; });
  add("Perfect Score", "Answer every graded question of a practice test correctly", "🏆",
      perfect == results.end() ? std::nullopt : std::optional<Timestamp>(perfect->at));
  // A target of 1 means the first day with at least one focus minute earns this.
  add("Deep Focus", "Finish a focus session", "🧘",
      day_total_reaches(rows, 1, [](const auto& r) { return r.focusMinutes; }));
  add("Card Sharp", "Review 50 flashcards", "🧠", day_total_reaches(rows, 50, [](const auto& r) { return r.cardsReviewed; }));
  add("Bookworm", "Open 5 course materials", "📚", day_total_reaches(rows, 5, [](const auto& r) { return r.materialsRead; }));
  add("On Fire", "Study 3 days in a row", "🔥", first_run_of(rows, 3));
  add("Week Warrior", "Study 7 days in a row", "⚡", first_run_of(rows, 7));
  add("Century", "Earn 100 points", "💯", day_total_reaches(rows, 100, [](const auto& r) { return r.pointsEarned; }));
  // Latest first; equal dates keep the rule order.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.unlockedAt > b.unlockedAt; });
  return out;
}

}  // namespace

// Built once and kept for the life of the program, so references and iterators into it stay valid.
// `name` is the key stored in student profiles: renaming one makes earlier unlocks of that feature
// unrecognised, while the other texts can change freely.
const std::vector<FeatureUnlock>& unlock_catalogue() {
  static const std::vector<FeatureUnlock> all = {
      {"focus-soundscapes", "Focus Soundscapes", "Extra background sounds for focus sessions", 100},
      {"study-themes", "Study Themes", "Colour themes for your study dashboard", 250},
      {"ai-study-coach", "AI Study Coach", "An AI assistant that plans your week from your results", 500},
      {"advanced-insights", "Advanced Insights", "Deeper analysis of your test results by topic", 1000},
  };
  return all;
}

// The analytics total wins unless it is missing or zero; with 0 there and 120 in the profile the
// result is 120.
int total_points(model::Store& store, const std::string& student_id) {
  auto analytics = store.userAnalytics().find_by_user_id(student_id);
  if (analytics && analytics->totalPoints != 0) return analytics->totalPoints;
  auto profile = store.studentProfile().find_by_student_id(student_id);
  return profile ? profile->totalPoints : 0;
}

// The stored streak is looked up with the same fallback as the points, but it is only an input:
// current_streak decides from it, the student's record and `now` what is shown.
int shown_streak(model::Store& store, const std::string& student_id, Timestamp now) {
  auto analytics = store.userAnalytics().find_by_user_id(student_id);
  int stored = analytics ? analytics->currentStreak : 0;
  if (stored == 0) {
    auto profile = store.studentProfile().find_by_student_id(student_id);
    stored = profile ? profile->currentStreak : 0;
  }
  return current_streak(store, student_id, stored, now);
}

// Reads leniently: no text, broken JSON or something other than an array gives an empty list, and
// entries that are not strings are skipped, so ["study-themes", 3] yields one name.
std::vector<std::string> unlocked_names(const std::optional<std::string>& stored) {
  std::vector<std::string> out;
  if (!stored) return out;
  boost::system::error_code ec;
  auto parsed = boost::json::parse(*stored, ec);
  if (ec || !parsed.is_array()) return out;
  for (const auto& item : parsed.as_array())
    if (item.is_string()) out.emplace_back(item.get_string());
  return out;
}

boost::json::object gamification_summary(model::Store& store, const std::string& student_id, Timestamp now) {
  const auto rows = day_rows(store, student_id);
  const auto facts = streak_facts(rows);
  const int current = shown_streak(store, student_id, now);
  auto profile_row = store.studentProfile().find_by_student_id(student_id);

  // longestStreak is raised to the current streak because that one may come from a stored figure
  // higher than the day rows show. unlockedFeatures is sent as a string holding JSON, not as an
  // array.
  boost::json::object profile{
      {"totalPoints", total_points(store, student_id)},
      {"currentStreak", current},
      {"longestStreak", std::max(facts.longest, current)},
      {"lastStreakDate", facts.lastDay ? boost::json::value(model::format_iso8601(*facts.lastDay)) : nullptr},
      // Always a readable list: a damaged stored text shows as nothing unlocked.
      {"unlockedFeatures", boost::json::serialize(boost::json::value_from(
                               unlocked_names(profile_row ? profile_row->unlockedFeatures : std::nullopt)))},
  };

  boost::json::array achievements;
  for (const auto& a : earned_achievements(store, student_id, rows)) {
    achievements.push_back({{"name", a.name},
                            {"description", a.description},
                            {"icon", a.icon},
                            {"unlockedAt", model::format_iso8601(a.unlockedAt)}});
  }

  // The last seven UTC days, newest first.
  const auto first_day = utc_day_of(now) - std::chrono::days(kStripDays - 1);
  boost::json::array recent;
  // Walks back from the newest row and stops at the first one that is too old, which needs
  // ascending dates. If today is the 10th, first_day is the 4th. Days without a row are not filled
  // in, so the list can be shorter than a week.
  for (auto it = rows.rbegin(); it != rows.rend() && it->date >= first_day; ++it) recent.push_back(it->to_json());

  boost::json::array unlocks;
  // Lists the whole catalogue, including features the student has already unlocked or cannot reach
  // yet.
  for (const auto& u : unlock_catalogue()) {
    unlocks.push_back({{"name", u.name},
                       {"displayName", u.displayName},
                       {"description", u.description},
                       {"pointsRequired", u.pointsRequired}});
  }
  return {{"profile", std::move(profile)},
          {"achievements", std::move(achievements)},
          {"recentActivities", std::move(recent)},
          {"availableUnlocks", std::move(unlocks)}};
}

// Each attempt reads the profile, repeats the checks and then writes on condition that nothing
// relevant changed. If a parallel request unlocks the same feature first, the next attempt sees it
// and answers AlreadyUnlocked.
UnlockOutcome unlock_feature(model::Store& store, const std::string& student_id, std::string_view feature) {
  const auto& catalogue = unlock_catalogue();
  auto unlock = std::find_if(catalogue.begin(), catalogue.end(), [&](const auto& u) { return u.name == feature; });
  if (unlock == catalogue.end()) return UnlockOutcome::UnknownFeature;
  auto& db = store.database();
  for (int attempt = 0; attempt < kMaxUnlockAttempts; ++attempt) {
    auto profile = store.studentProfile().find_by_student_id(student_id);
    if (!profile) return UnlockOutcome::NoProfile;
    auto names = unlocked_names(profile->unlockedFeatures);
    // Comes before the points check, so a feature once unlocked is still reported as such if the
    // points later drop.
    if (std::find(names.begin(), names.end(), unlock->name) != names.end()) return UnlockOutcome::AlreadyUnlocked;
    // Points are a threshold and are not spent: 300 points are enough for both the 100 and the 250
    // feature. The update below tests the same column again, since the total may fall after this
    // read.
    if (profile->totalPoints < unlock->pointsRequired) return UnlockOutcome::BelowPrice;
    names.push_back(unlock->name);
    const std::string next = boost::json::serialize(boost::json::value_from(names));
    // Two statements are needed below because in SQL a comparison with NULL is not true; a profile
    // without a list would not match "unlocked_features = :p2" and needs IS NULL.
    const std::int64_t price = unlock->pointsRequired;
    // Written only while the list is still the one read and the points still reach the price.
    const auto changed =
        profile->unlockedFeatures
            ? db.execute({"UPDATE student_profiles SET unlocked_features = :p0 WHERE student_id = :p1 AND "
                          "unlocked_features = :p2 AND total_points >= :p3",
                          {next, student_id, *profile->unlockedFeatures, price}})
            : db.execute({"UPDATE student_profiles SET unlocked_features = :p0 WHERE student_id = :p1 AND "
                          "unlocked_features IS NULL AND total_points >= :p2",
                          {next, student_id, price}});
    // No changed row means the list or the points moved since they were read, so the loop starts
    // over from a fresh profile.
    if (changed > 0) return UnlockOutcome::Unlocked;
  }
  // Reached only when all 50 attempts lost such a race; the refusals return from inside the loop.
  throw model::StoreError("the unlocked features could not be updated");
}

}  // namespace tavrel::domain
