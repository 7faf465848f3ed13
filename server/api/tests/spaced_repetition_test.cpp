// The flashcard schedule: the memory equations against values worked out from them by hand, the
// (re)learning steps and day intervals, a replayed log, the carry-over from the ease schedule, the ease
// schedule itself, and the fitting of a learner's parameters.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "domain/memory_fitting.hpp"
#include "domain/spaced_repetition.hpp"

using namespace tavrel;
using namespace tavrel::domain::srs;
using namespace std::chrono;

namespace {

const model::Timestamp kNow = model::timestamp_from_ms(1'765'800'000'000);  // 2025-12-15T12:00:00Z
const Parameters& kW = kDefaultParameters;

DeckSchedule exact_deck() {
  DeckSchedule deck;
  deck.exactIntervals = true;
  return deck;
}

Memory seasoned(double stability, double difficulty, int days_ago) {
  Memory m;
  m.state = CardState::Review;
  m.stability = stability;
  m.difficulty = difficulty;
  m.lastReview = kNow - days(days_ago);
  m.reps = 3;
  return m;
}

}  // namespace

TEST(SpacedRepetition, FirstRatingsSetStabilityDifficultyAndFirstStep) {
  struct Case {
    Rating rating;
    double stability, difficulty;
    CardState state;
    milliseconds due_after;
  };
  // S0 = w[G-1]; D0 = w4 - e^(w5 (G-1)) + 1, clamped; steps 1 and 10 minutes, Hard halfway between,
  // Easy graduates to I(0.9, S) = S days.
  const Case cases[] = {
      {Rating::Again, 0.212, 6.4133, CardState::Learning, minutes(1)},
      {Rating::Hard, 1.2931, 5.1121707056, CardState::Learning, seconds(330)},
      {Rating::Good, 2.3065, 2.1181039705, CardState::Learning, minutes(10)},
      {Rating::Easy, 8.2956, 1.0, CardState::Review, days(8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rating));
    const auto m = review(exact_deck(), {}, c.rating, kNow, 1);
    EXPECT_NEAR(m.stability, c.stability, 1e-9);
    EXPECT_NEAR(m.difficulty, c.difficulty, 1e-9);
    EXPECT_EQ(m.state, c.state);
    EXPECT_EQ(m.due, kNow + c.due_after);
    EXPECT_EQ(m.reps, 1);
  }
}

TEST(SpacedRepetition, LaterRatingsFollowTheRecallLapseAndSameDayEquations) {
  struct Case {
    const char* name;
    double stability, difficulty;
    int elapsed;
    Rating rating;
    double next_stability, next_difficulty;
  };
  // S = 10, D = 5 seen 10 days ago gives R = 0.9 exactly. Same day: S = 2.3065 with D = D0(Good).
  const Case cases[] = {
      {"recall, hard", 10, 5, 10, Rating::Hard, 23.2468751105, 6.6659953693},
      {"recall, good", 10, 5, 10, Rating::Good, 32.0267294820, 4.9902283693},
      {"recall, easy", 10, 5, 10, Rating::Easy, 51.2538616468, 3.3144613693},
      {"lapse", 10, 5, 10, Rating::Again, 1.3919869730, 8.3417623693},
      {"same day, again", 2.3065, 2.1181039705, 0, Rating::Again, 0.7750839829, 7.3945027413},
      {"same day, hard", 2.3065, 2.1181039705, 0, Rating::Hard, 1.3333787168, 4.7528584885},
      {"same day, good never lowers S", 2.3065, 2.1181039705, 0, Rating::Good, 2.3065, 2.1112142358},
      {"same day, easy", 2.3065, 2.1181039705, 0, Rating::Easy, 3.9460540680, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double s = c.stability, d = c.difficulty;
    formulas::advance<double>(kW, s, d, c.elapsed, c.rating);
    EXPECT_NEAR(s, c.next_stability, 1e-8);
    EXPECT_NEAR(d, c.next_difficulty, 1e-8);
  }
  EXPECT_NEAR(retrievability(kW, 10, 10), 0.9, 1e-12);
  EXPECT_NEAR(retrievability(kW, 3, 2.3065), 0.8809479558, 1e-9);
}

TEST(SpacedRepetition, IntervalsFollowRetentionLimitAndFuzz) {
  auto deck = exact_deck();
  const auto good = [&](const DeckSchedule& d, std::uint64_t seed = 7) {
    return review(d, seasoned(10, 5, 10), Rating::Good, kNow, seed);
  };
  EXPECT_EQ(good(deck).due, kNow + days(32));  // S' = 32.03 at retention 0.9
  deck.desiredRetention = 0.8;                 // I(0.8, 32.03) = 3.3160 x 32.03
  EXPECT_EQ(good(deck).due, kNow + days(106));
  deck.maximumIntervalDays = 30;
  EXPECT_EQ(good(deck).due, kNow + days(30));

  // Fuzz: 32 days +- (1 + 0.15 x 4.5 + 0.1 x 13 + 0.05 x 12) = +-3.575, the same for the same seed.
  DeckSchedule fuzzy;
  std::set<long> seen;
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    const auto due = good(fuzzy, seed).due;
    EXPECT_EQ(due, good(fuzzy, seed).due);
    seen.insert(duration_cast<days>(due - kNow).count());
  }
  EXPECT_EQ(seen, (std::set<long>{28, 29, 30, 31, 32, 33, 34, 35, 36}));
}

TEST(SpacedRepetition, LapseRelearnsThenGraduates) {
  const auto deck = exact_deck();
  auto m = review(deck, seasoned(10, 5, 10), Rating::Again, kNow, 1);
  EXPECT_EQ(m.state, CardState::Relearning);
  EXPECT_EQ(m.lapses, 1);
  EXPECT_EQ(m.due, kNow + minutes(10));
  m = review(deck, m, Rating::Good, kNow + minutes(10), 1);  // same day: short-term stability
  EXPECT_EQ(m.state, CardState::Review);
  EXPECT_EQ(m.reps, 5);
  EXPECT_NEAR(m.stability, 1.4311037853, 1e-8);  // S's from the lapse's 1.3919869730
  EXPECT_EQ(m.due, kNow + minutes(10) + days(1));
}

TEST(SpacedRepetition, ReplayedLogGivesTheStepByStepState) {
  DeckSchedule deck;  // with fuzz: the seed makes it repeatable
  const std::vector<std::pair<minutes, Rating>> ratings = {
      {minutes(0), Rating::Good},         {minutes(10), Rating::Good},  {hours(24 * 3), Rating::Good},
      {hours(24 * 12), Rating::Again},    {hours(24 * 12) + minutes(10), Rating::Hard},
      {hours(24 * 13), Rating::Good},     {hours(24 * 20), Rating::Easy}};
  const auto seed = fuzz_seed("card-1", 0);
  Memory stepwise;
  std::vector<LoggedRating> log;
  for (const auto& [offset, rating] : ratings) {
    stepwise = review(deck, stepwise, rating, kNow + offset, fuzz_seed("card-1", stepwise.reps));
    log.push_back({kNow + offset, rating});
  }
  const auto replayed = replay(deck, log, seed);
  EXPECT_EQ(replayed.state, stepwise.state);
  EXPECT_EQ(replayed.stability, stepwise.stability);
  EXPECT_EQ(replayed.difficulty, stepwise.difficulty);
  EXPECT_EQ(replayed.due, stepwise.due);
  EXPECT_EQ(replayed.lapses, 1);
  EXPECT_EQ(replayed.reps, 7);
}

TEST(SpacedRepetition, AnswersMapOnRatingsAndStepsParse) {
  EXPECT_EQ(rating_from_quality(0), Rating::Again);
  EXPECT_EQ(rating_from_quality(1), Rating::Hard);
  EXPECT_EQ(rating_from_quality(2), Rating::Good);
  EXPECT_EQ(rating_from_quality(3), Rating::Easy);
  EXPECT_EQ(rating_from_quality(4), Rating::Easy);
  EXPECT_EQ(parse_steps("1 10"), (std::vector<int>{1, 10}));
  EXPECT_EQ(parse_steps(""), std::vector<int>{});
  for (const char* bad : {"0", "1441", "5m", "1 -2", "1 2 3 4 5 6 7 8 9 10 11"}) {
    EXPECT_FALSE(parse_steps(bad)) << bad;
  }
}

TEST(SpacedRepetition, EaseScheduleCarriesOverWithoutReset) {
  const auto last = kNow - days(10);
  // A seasoned card: S is its interval; D makes an ordinary recall at R = 0.9 grow S by its ease.
  auto m = memory_from_ease(kW, {2.5, 4, 10}, last, kNow);
  EXPECT_EQ(m.state, CardState::Review);
  EXPECT_EQ(m.stability, 10);
  EXPECT_EQ(m.due, kNow);
  EXPECT_EQ(m.reps, 4);
  double s = m.stability, d = m.difficulty;
  formulas::advance<double>(kW, s, d, 10, Rating::Good);
  EXPECT_NEAR(s, 25.0, 1e-9);
  // Never rated: still new. In its relearning pause: relearning.
  EXPECT_EQ(memory_from_ease(kW, {2.5, 0, 0}, kNow, kNow).state, CardState::New);
  EXPECT_EQ(memory_from_ease(kW, {1.96, 0, 0}, kNow, kNow + minutes(10)).state, CardState::Relearning);
}

TEST(SpacedRepetition, EaseScheduleForDecksSetBackToIt) {
  struct Case {
    EaseState before;
    int quality, interval;
    minutes due_after;
    double ease;
  };
  const Case cases[] = {
      {{}, 0, 0, minutes(10), 1.96},          {{}, 2, 1, days(1), 2.36},
      {{2.5, 1, 1}, 3, 6, days(6), 2.5},      {{2.5, 2, 6}, 4, 16, days(16), 2.6},
      {{1.3, 3, 10}, 2, 13, days(13), 1.3},   {{2.5, 20, 3000}, 4, 3650, days(3650), 2.6},
  };
  for (const auto& c : cases) {
    auto next = next_ease_review(c.before, c.quality, kNow);
    EXPECT_EQ(next.state.interval, c.interval);
    EXPECT_EQ(next.due, kNow + c.due_after);
    EXPECT_NEAR(next.state.easeFactor, c.ease, 1e-9);
  }
}

TEST(MemoryFitting, RecoversBetterThanDefaultPredictionsAndKeepsBounds) {
  Parameters truth = kDefaultParameters;
  truth[0] = 1.5;   // forgets new cards more slowly
  truth[2] = 6.0;
  truth[8] = 1.2;   // grows stability less on recall
  truth[20] = 0.5;  // a steeper forgetting curve
  const auto log = simulated_histories(truth, 600, 8, 3);
  const auto fit = fit_parameters(log, kDefaultParameters);
  EXPECT_EQ(fit.reviews, 600u * 8);
  EXPECT_TRUE(fit.adopted);
  EXPECT_LT(fit.lossAfter, fit.lossBefore - 0.01);
  // Compared with the truth itself, on every review: the fit comes most of the way.
  const double best = log_loss(truth, log), before = log_loss(kDefaultParameters, log);
  EXPECT_LT(log_loss(fit.parameters, log), best + (before - best) / 2);
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    EXPECT_GE(fit.parameters[i], kLowerBounds[i]);
    EXPECT_LE(fit.parameters[i], kUpperBounds[i]);
  }
  // Already the best: nothing better is found, and nothing is adopted that predicts worse.
  const auto again = fit_parameters(simulated_histories(kDefaultParameters, 300, 8, 4), kDefaultParameters);
  if (again.adopted) EXPECT_LT(again.lossAfter, again.lossBefore);
}
