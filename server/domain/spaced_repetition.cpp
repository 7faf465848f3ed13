/*
 * Works out when a flashcard is next due and how well it is remembered. review first lets
 * formulas::advance update stability and difficulty, then walks the card through its states, and
 * on graduation the new stability becomes an interval in days, fuzzed unless the deck wants exact
 * ones. replay repeats this over a log. The older ease schedule lives alongside, and
 * memory_from_ease carries its cards over. Time and seed are passed in, so the same input gives
 * the same schedule.
 */
#include "domain/spaced_repetition.hpp"

#include <algorithm>
#include <charconv>

namespace tavrel::domain::srs {

namespace {

using std::chrono::minutes;

// Interval fuzz: +-1 day plus a share of the interval that shrinks as intervals grow.
struct FuzzRange {
  // Days from start to end, and the share of the part of the interval inside them that is added to
  // the fuzz.
  double start, end, share;
};
constexpr FuzzRange kFuzzRanges[] = {{2.5, 7.0, 0.15}, {7.0, 20.0, 0.1}, {20.0, 1e18, 0.05}};

// splitmix64: a fixed, well-mixed sequence from a seed.
double unit_random(std::uint64_t seed) {
  std::uint64_t z = seed + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  // Keeps the top 53 bits, as many as a double holds exactly, which gives a value from 0 up to but
  // not including 1.
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// Picks a whole day around the interval. For 10 days delta is 1 + 0.15 * 4.5 + 0.1 * 3 = 1.975, so
// the range is 8 to 12 days, cut at the maximum. Intervals of 1 or 2 days stay as they are.
int fuzzed(int days, int maximum, std::uint64_t seed) {
  if (days < 2.5) return days;
  double delta = 1.0;
  for (const auto& range : kFuzzRanges) {
    delta += range.share * std::max(std::min<double>(days, range.end) - range.start, 0.0);
  }
  int lo = std::max(2, static_cast<int>(std::lround(days - delta)));
  const int hi = std::min(static_cast<int>(std::lround(days + delta)), maximum);
  lo = std::min(lo, hi);
  // The + 1 makes hi itself reachable; the seed decides the day, so recomputing gives the same
  // one.
  return std::min(lo + static_cast<int>(unit_random(seed) * (hi - lo + 1)), hi);
}

int scheduled_days(const DeckSchedule& deck, double stability, std::uint64_t seed) {
  const double exact = std::round(interval_days(deck.w, stability, deck.desiredRetention));
  // Clamped while still a double, so a huge interval cannot overflow the int. The result is at
  // least one day.
  const int days = static_cast<int>(std::clamp(exact, 1.0, static_cast<double>(deck.maximumIntervalDays)));
  return deck.exactIntervals ? days : fuzzed(days, deck.maximumIntervalDays, seed);
}

std::chrono::seconds step_minutes(double m) {
  return std::chrono::seconds(static_cast<std::int64_t>(std::lround(m * 60)));
}

}  // namespace

// Any value outside 0..2 counts as Easy, negative ones included.
Rating rating_from_quality(int quality) {
  switch (quality) {
    case 0:
      return Rating::Again;
    case 1:
      return Rating::Hard;
    case 2:
      return Rating::Good;
    default:
      return Rating::Easy;
  }
}

std::string_view state_name(CardState state) {
  switch (state) {
    case CardState::New:
      return "new";
    case CardState::Learning:
      return "learning";
    case CardState::Review:
      return "review";
    case CardState::Relearning:
      return "relearning";
  }
  return "new";
}

std::optional<CardState> parse_state(std::string_view name) {
  for (auto state : {CardState::New, CardState::Learning, CardState::Review, CardState::Relearning}) {
    if (state_name(state) == name) return state;
  }
  return std::nullopt;
}

double retrievability(const Parameters& w, double elapsed_days, double stability) {
  return formulas::retrievability<double>(w, elapsed_days, stability);
}

// Solves (1 + factor * t / stability) ^ -w[20] = desired_retention for the days t. The interval
// grows in proportion to the stability.
double interval_days(const Parameters& w, double stability, double desired_retention) {
  return stability / formulas::factor<double>(w) * (std::pow(desired_retention, -1.0 / w[20]) - 1.0);
}

// Reads minutes separated by spaces or commas, so "1, 10" gives 1 and 10. Blank text is a valid
// empty list, not nullopt.
std::optional<std::vector<int>> parse_steps(std::string_view text) {
  std::vector<int> out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == ',') {
      ++i;
      continue;
    }
    int value = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc() || value < 1 || value > kMaxStepMinutes) return std::nullopt;
    // A number must end at a separator or at the end of the text, so "10m" is refused rather than
    // read as 10.
    if (end != text.data() + text.size() && *end != ' ' && *end != ',') return std::nullopt;
    out.push_back(value);
    if (out.size() > static_cast<std::size_t>(kMaxSteps)) return std::nullopt;
    i = static_cast<std::size_t>(end - text.data());
  }
  return out;
}

std::string format_steps(const std::vector<int>& steps) {
  std::string out;
  for (int step : steps) {
    if (!out.empty()) out += ' ';
    out += std::to_string(step);
  }
  return out;
}

int elapsed_days(const Memory& memory, model::Timestamp now) {
  if (!memory.lastReview || now <= *memory.lastReview) return 0;
  // Counts full periods of 24 hours, not calendar days: 23 hours give 0 and 47 hours give 1.
  return static_cast<int>(std::chrono::floor<std::chrono::days>(now - *memory.lastReview).count());
}

double retrievability_now(const Parameters& w, const Memory& memory, model::Timestamp now) {
  if (memory.state == CardState::New || !memory.lastReview || memory.stability <= 0) return 1.0;
  // Uses fractions of a day, unlike elapsed_days, so the value falls smoothly through the day. A
  // last review in the future counts as zero days.
  const double days = std::max<double>(0, std::chrono::duration<double, std::ratio<86400>>(now - *memory.lastReview).count());
  return retrievability(w, days, memory.stability);
}

Memory review(const DeckSchedule& deck, const Memory& before, Rating rating, model::Timestamp now,
              std::uint64_t seed) {
  Memory m = before;
  std::optional<int> elapsed;
  // Stays empty for a new card, which has no earlier rating to measure from.
  if (before.state != CardState::New) elapsed = elapsed_days(before, now);
  // Must come before the state changes below, as graduate takes the interval from the updated
  // stability.
  formulas::advance<double>(deck.w, m.stability, m.difficulty, elapsed, rating);
  m.reps = before.reps + 1;
  m.lastReview = now;

  auto graduate = [&] {
    m.state = CardState::Review;
    m.step = 0;
    m.due = now + std::chrono::days(scheduled_days(deck, m.stability, seed));
  };
  // Learning and relearning walk their steps: Again goes back to the first, Hard repeats the step (the
  // first one half again as long, or halfway to the second), Good moves on, Easy graduates.
  auto walk = [&](const std::vector<int>& steps, CardState state) {
    const auto count = static_cast<int>(steps.size());
    // The step can lie past the end if the deck's steps were shortened in the meantime; the card
    // then graduates unless it was forgotten. Without steps it graduates on every rating, Again
    // included.
    if (count == 0 || (m.step >= count && rating != Rating::Again)) return graduate();
    m.state = state;
    switch (rating) {
      case Rating::Again:
        m.step = 0;
        m.due = now + minutes(steps[0]);
        break;
      case Rating::Hard:
        // A single step of 10 minutes gives 15; steps of 1 and 10 give 5.5 minutes, kept exact as
        // 330 seconds.
        if (m.step == 0 && count == 1) {
          m.due = now + step_minutes(steps[0] * 1.5);
        } else if (m.step == 0) {
          m.due = now + step_minutes((steps[0] + steps[1]) / 2.0);
        } else {
          m.due = now + minutes(steps[m.step]);
        }
        break;
      case Rating::Good:
        // With steps 1 and 10, the first Good makes the card due in 10 minutes and the second
        // graduates it.
        if (m.step + 1 >= count) return graduate();
        ++m.step;
        m.due = now + minutes(steps[m.step]);
        break;
      case Rating::Easy:
        return graduate();
    }
  };

  switch (before.state) {
    case CardState::New:
      m.step = 0;
      walk(deck.learningSteps, CardState::Learning);
      break;
    case CardState::Learning:
      walk(deck.learningSteps, CardState::Learning);
      break;
    case CardState::Relearning:
      walk(deck.relearningSteps, CardState::Relearning);
      break;
    case CardState::Review:
      if (rating != Rating::Again) {
        graduate();
      } else {
        // Only forgetting a card in review counts as a lapse; Again during learning or relearning
        // does not. Without relearning steps the card stays in review with an interval from its
        // new stability.
        ++m.lapses;
        m.step = 0;
        if (deck.relearningSteps.empty()) {
          graduate();
        } else {
          m.state = CardState::Relearning;
          m.due = now + minutes(deck.relearningSteps[0]);
        }
      }
      break;
  }
  return m;
}

Memory replay(const DeckSchedule& deck, const std::vector<LoggedRating>& log, std::uint64_t seed, Memory start) {
  Memory m = std::move(start);
  // Adds the count of reps before each rating, as fuzz_seed does, so a seed of fuzz_seed(card_id,
  // 0) gives every review the seed that belongs to its count.
  for (const auto& entry : log) m = review(deck, m, entry.rating, entry.at, seed + static_cast<std::uint64_t>(m.reps));
  return m;
}

std::uint64_t fuzz_seed(std::string_view card_id, int reps) {
  std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (unsigned char c : card_id) h = (h ^ c) * 1099511628211ULL;
  return h + static_cast<std::uint64_t>(reps);
}

EaseReview next_ease_review(const EaseState& state, int quality, model::Timestamp now) {
  quality = std::clamp(quality, 0, 4);
  EaseReview out;
  // The classic ease adjustment, on the 0-5 answer scale the formula was made for (our 0 is its 1).
  const double miss = 5.0 - (quality + 1);
  // Quality 4 adds 0.1, 3 changes nothing, 2 takes off 0.14 and 0 takes off 0.54, never below
  // kMinEase.
  out.state.easeFactor = std::max(kMinEase, state.easeFactor + 0.1 - miss * (0.08 + miss * 0.02));
  // The lowered ease is kept on a failure, while the repetitions start over. The interval of 0 is
  // what memory_from_ease later recognises as relearning.
  if (quality < 2) {
    out.state.repetitions = 0;
    out.state.interval = 0;
    out.due = now + kEaseRelearnDelay;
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
    // Successes at ease 2.5 give 1, 6 and then 15 days; the cap is 3650 days.
    out.state.interval = static_cast<int>(std::min<double>(grown, 3650));
  }
  out.due = now + std::chrono::days(out.state.interval);
  return out;
}

Memory memory_from_ease(const Parameters& w, const EaseState& ease, model::Timestamp last_reviewed,
                        model::Timestamp next_review) {
  Memory m;
  m.due = next_review;
  m.reps = ease.repetitions;
  // A card made but never rated has its next review at (or before) its creation.
  if (ease.interval <= 0 && ease.repetitions == 0 && next_review <= last_reviewed) return m;
  m.lastReview = last_reviewed;
  if (ease.interval <= 0) {
    m.state = CardState::Relearning;
    m.stability = formulas::initial_stability<double>(w, Rating::Again);
  } else {
    m.state = CardState::Review;
    // The old interval is taken as the stability, within its bounds.
    m.stability = std::clamp(static_cast<double>(ease.interval), kMinStability, kMaxStability);
  }
  // The growth in stability per point of difficulty below 11, for a review at a recall of 0.9.
  // Difficulty is then chosen so that 1 + (11 - difficulty) * growth equals the ease: with a
  // growth of 0.3 and an ease of 2.5 it is 11 - 1.5 / 0.3 = 6. A lower ease gives a harder card.
  const double recall_growth =
      std::exp(w[8]) * std::pow(m.stability, -w[9]) * (std::exp(w[10] * (1.0 - 0.9)) - 1.0);
  m.difficulty = std::clamp(11.0 - (ease.easeFactor - 1.0) / recall_growth, kMinDifficulty, kMaxDifficulty);
  return m;
}

}  // namespace tavrel::domain::srs
