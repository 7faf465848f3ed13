#pragma once
// The spaced-repetition schedule of one flashcard (SM-2 family): each rating moves the ease factor,
// a remembered card comes back after a growing number of days, a forgotten one the same day.
//
//   auto next = next_review({.easeFactor = 2.5, .repetitions = 0, .interval = 0}, 2, now);
//   // next.interval == 1, next.due == now + 1 day
#include <chrono>

#include "model/time.hpp"

namespace tavrel::api {

// The ratings a student gives: 0 "Pozabil", 1 "Težko", 2 "Dobro", 3 "Enostavno", 4 "Perfektno".
inline constexpr int kMinQuality = 0;
inline constexpr int kMaxQuality = 4;
// Ratings below this count as forgotten.
inline constexpr int kRememberedQuality = 2;

inline constexpr double kStartEase = 2.5;
inline constexpr double kMinEase = 1.3;
// A forgotten card is shown again after this pause, within the same session.
inline constexpr std::chrono::minutes kRelearnDelay{10};

struct ScheduleState {
  double easeFactor = kStartEase;
  int repetitions = 0;  // remembered ratings in a row
  int interval = 0;     // days; 0 while the card is being (re)learnt
};

struct ScheduledReview {
  ScheduleState state;
  model::Timestamp due;
};

// The state after a rating of `quality` (kMinQuality..kMaxQuality) given at `now`.
ScheduledReview next_review(const ScheduleState& state, int quality, model::Timestamp now);

}  // namespace tavrel::api
