#include "api/flashcards/review_schedule.hpp"

#include <algorithm>
#include <cmath>

namespace tavrel::api {

namespace {

constexpr int kMaxIntervalDays = 3650;

// The classic ease adjustment, on the 0-5 answer scale the formula was made for (our 0 is its 1).
double adjusted_ease(double ease, int quality) {
  const double miss = 5.0 - (quality + 1);
  return std::max(kMinEase, ease + 0.1 - miss * (0.08 + miss * 0.02));
}

}  // namespace

ScheduledReview next_review(const ScheduleState& state, int quality, model::Timestamp now) {
  quality = std::clamp(quality, kMinQuality, kMaxQuality);
  ScheduledReview out;
  out.state.easeFactor = adjusted_ease(state.easeFactor, quality);
  if (quality < kRememberedQuality) {
    out.state.repetitions = 0;
    out.state.interval = 0;
    out.due = now + kRelearnDelay;
    return out;
  }
  out.state.repetitions = state.repetitions + 1;
  if (out.state.repetitions == 1) {
    out.state.interval = 1;
  } else if (out.state.repetitions == 2) {
    out.state.interval = 6;
  } else {
    // Rounded up, minus a hair so that 10 x 1.3 stays 13 despite binary fractions.
    const double grown = std::ceil(std::max(1, state.interval) * out.state.easeFactor - 1e-6);
    out.state.interval = static_cast<int>(std::min<double>(grown, kMaxIntervalDays));
  }
  out.due = now + std::chrono::days(out.state.interval);
  return out;
}

}  // namespace tavrel::api
