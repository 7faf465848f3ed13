#pragma once
// Points, streaks, achievements and point-priced feature unlocks of a student, all derived from the
// stored study record when read (the server runs no timers).
//
//   auto summary = gamification_summary(store, user_id);   // { profile, achievements, ... }
//   if (unlock_feature(store, user_id, "focus-soundscapes") == UnlockOutcome::BelowPrice) ...
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "model/store.hpp"

namespace tavrel::domain {

struct FeatureUnlock {
  std::string name;  // the key sent when unlocking and stored in the unlocked list
  std::string displayName;
  std::string description;
  int pointsRequired = 0;
};

// The unlocks on offer, cheapest first.
const std::vector<FeatureUnlock>& unlock_catalogue();

// The student's total points as every view shows them: the analytics row's when not zero, else the
// profile's, else 0.
int total_points(model::Store& store, const std::string& student_id);

// The streak shown as current: the stored one, lapsed to 0 when neither today nor yesterday (UTC)
// has activity.
int shown_streak(model::Store& store, const std::string& student_id, model::Timestamp now = model::now());

// { profile, achievements, recentActivities, availableUnlocks } for the student.
boost::json::object gamification_summary(model::Store& store, const std::string& student_id,
                                         model::Timestamp now = model::now());

enum class UnlockOutcome { Unlocked, AlreadyUnlocked, BelowPrice, UnknownFeature, NoProfile };

// Adds the feature to the student's unlocked list when their points reach its price. The check of
// the points and the write of the list are one conditional update, so concurrent unlocks neither
// lose one another nor pass a threshold the student has not reached.
UnlockOutcome unlock_feature(model::Store& store, const std::string& student_id, std::string_view feature);

// The names in a stored unlocked list; an unreadable list reads as none.
std::vector<std::string> unlocked_names(const std::optional<std::string>& stored);

}  // namespace tavrel::domain
