#pragma once
// The flashcard schedule. A card's memory has a stability S (days until recall falls to 90 %), a
// difficulty D (1-10) and a state; each rating moves them by the FSRS-6 equations with 21 parameters
// w0..w20, and the next interval follows from the deck's desired retention:
//
//   R(t, S)  = (1 + F t / S)^-w20,  F = 0.9^(-1/w20) - 1          forgetting curve
//   I(r, S)  = S / F (r^(-1/w20) - 1)                               interval for desired retention r
//   S0(G)    = w[G-1]                                               first rating G (1 Again .. 4 Easy)
//   D0(G)    = w4 - e^(w5 (G-1)) + 1                                clamped to 1..10
//   D'(D, G) = w7 D0(4) + (1-w7) (D - w6 (G-3) (10-D)/9)            mean reversion of damped change
//   S'r      = S (e^w8 (11-D) S^-w9 (e^(w10 (1-R)) - 1) h b + 1)     recall; h = w15 if Hard, b = w16 if Easy
//   S'f      = min(w11 D^-w12 ((S+1)^w13 - 1) e^(w14 (1-R)), S / e^(w17 w18))   lapse
//   S's      = S e^(w17 (G-3+w18)) S^-w19, at least S for Good/Easy  same-day review
//
// Elapsed time is counted in whole days, as the equations were fitted. Learning and relearning steps
// (minutes) come before a card graduates to day intervals.
//
//   DeckSchedule deck;                                   // default parameters, retention 0.90
//   Memory m = review(deck, {}, Rating::Good, now, seed);
//   // m.state == CardState::Learning, m.stability == 2.3065, m.due == now + 10 min
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/time.hpp"

namespace tavrel::domain::srs {

inline constexpr std::size_t kParameterCount = 21;
using Parameters = std::array<double, kParameterCount>;

inline constexpr Parameters kDefaultParameters{0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                               0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                               1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
// The range each parameter is kept in while fitted (and when read back from the store).
inline constexpr Parameters kLowerBounds{0.001, 0.001, 0.001, 0.001, 1.0,   0.001, 0.001, 0.001, 0.0, 0.0, 0.001,
                                         0.001, 0.001, 0.001, 0.0,   0.0,   1.0,   0.0,   0.0,   0.0, 0.1};
inline constexpr Parameters kUpperBounds{100.0, 100.0, 100.0, 100.0, 10.0, 4.0, 4.0, 0.75, 4.5, 0.8, 3.5,
                                         5.0,   0.25,  0.9,   4.0,   1.0,  6.0, 2.0, 2.0,  0.8, 0.8};

inline constexpr double kMinStability = 0.001;
inline constexpr double kMaxStability = 36500.0;
inline constexpr double kMinDifficulty = 1.0;
inline constexpr double kMaxDifficulty = 10.0;

enum class Rating { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// The five answers a student gives (0 "Pozabil" .. 4 "Perfektno") on the four ratings.
Rating rating_from_quality(int quality);

enum class CardState { New, Learning, Review, Relearning };
std::string_view state_name(CardState state);
std::optional<CardState> parse_state(std::string_view name);

// ---- The equations, written once for plain numbers and for the optimiser's differentiable ones. ----
// T needs +, -, *, / with double, and exp() and log() found by argument lookup.

namespace formulas {
using std::exp;
using std::log;

template <class T>
T power(const T& base, const T& exponent) {
  return exp(exponent * log(base));
}
template <class T>
T clamp_value(const T& v, double lo, double hi) {
  return v < lo ? T(lo) : (v > hi ? T(hi) : v);
}
template <class T, class P>
T factor(const P& w) {
  return exp(std::log(0.9) * (-1.0 / w[20])) - 1.0;
}
template <class T, class P>
T retrievability(const P& w, double elapsed_days, const T& stability) {
  return power(factor<T>(w) * elapsed_days / stability + 1.0, -1.0 * w[20]);
}
template <class T, class P>
T initial_stability(const P& w, Rating g) {
  return clamp_value(T(w[static_cast<int>(g) - 1]), kMinStability, kMaxStability);
}
template <class T, class P>
T raw_initial_difficulty(const P& w, Rating g) {
  return T(w[4]) - exp(w[5] * (static_cast<int>(g) - 1.0)) + 1.0;
}
template <class T, class P>
T initial_difficulty(const P& w, Rating g) {
  return clamp_value(raw_initial_difficulty<T>(w, g), kMinDifficulty, kMaxDifficulty);
}
template <class T, class P>
T next_difficulty(const P& w, const T& d, Rating g) {
  const T delta = -1.0 * w[6] * (static_cast<int>(g) - 3.0);
  const T damped = d + delta * (10.0 - d) / 9.0;
  const T reverted = w[7] * raw_initial_difficulty<T>(w, Rating::Easy) + (1.0 - w[7]) * damped;
  return clamp_value(reverted, kMinDifficulty, kMaxDifficulty);
}
template <class T, class P>
T stability_after_recall(const P& w, const T& d, const T& s, const T& r, Rating g) {
  T growth = exp(T(w[8])) * (11.0 - d) * power(s, -1.0 * w[9]) * (exp(w[10] * (1.0 - r)) - 1.0);
  if (g == Rating::Hard) growth = growth * w[15];
  if (g == Rating::Easy) growth = growth * w[16];
  return clamp_value(s * (growth + 1.0), kMinStability, kMaxStability);
}
template <class T, class P>
T stability_after_lapse(const P& w, const T& d, const T& s, const T& r) {
  const T long_term = w[11] * power(d, -1.0 * w[12]) * (power(s + 1.0, T(w[13])) - 1.0) * exp(w[14] * (1.0 - r));
  const T ceiling = s / exp(w[17] * w[18]);
  return clamp_value(long_term < ceiling ? long_term : ceiling, kMinStability, kMaxStability);
}
template <class T, class P>
T short_term_stability(const P& w, const T& s, Rating g) {
  T growth = exp(w[17] * (static_cast<int>(g) - 3.0 + w[18])) * power(s, -1.0 * w[19]);
  if ((g == Rating::Good || g == Rating::Easy) && growth < 1.0) growth = T(1.0);
  return clamp_value(s * growth, kMinStability, kMaxStability);
}

// One rating's effect on (S, D): `elapsed_days` whole days after the previous rating, none for the first.
template <class T, class P>
void advance(const P& w, T& s, T& d, std::optional<int> elapsed_days, Rating g) {
  if (!elapsed_days) {
    s = initial_stability<T>(w, g);
    d = initial_difficulty<T>(w, g);
    return;
  }
  if (*elapsed_days < 1) {
    s = short_term_stability<T>(w, s, g);
  } else {
    const T r = retrievability<T>(w, *elapsed_days, s);
    s = g == Rating::Again ? stability_after_lapse<T>(w, d, s, r) : stability_after_recall<T>(w, d, s, r, g);
  }
  d = next_difficulty<T>(w, d, g);
}
}  // namespace formulas

double retrievability(const Parameters& w, double elapsed_days, double stability);
// Days until recall falls to `desired_retention`, unrounded.
double interval_days(const Parameters& w, double stability, double desired_retention);

// ---- The schedule of one deck. ----

inline constexpr double kMinRetention = 0.70;
inline constexpr double kMaxRetention = 0.99;
inline constexpr int kMaxIntervalLimit = 36500;
inline constexpr int kMaxSteps = 10;
inline constexpr int kMaxStepMinutes = 24 * 60;

struct DeckSchedule {
  Parameters w = kDefaultParameters;
  double desiredRetention = 0.90;
  int maximumIntervalDays = kMaxIntervalLimit;
  bool exactIntervals = false;  // no fuzz
  std::vector<int> learningSteps{1, 10};   // minutes
  std::vector<int> relearningSteps{10};    // minutes
};

// "1 10" -> {1, 10}; nothing when a step is not a whole number of minutes in 1..1440 or there are too many.
std::optional<std::vector<int>> parse_steps(std::string_view text);
std::string format_steps(const std::vector<int>& steps);

struct Memory {
  CardState state = CardState::New;
  int step = 0;  // index into the (re)learning steps
  double stability = 0;
  double difficulty = 0;
  std::optional<model::Timestamp> lastReview;
  model::Timestamp due{};
  int lapses = 0;
  int reps = 0;
};

// Whole days from the last rating to `now` (0 for a new card).
int elapsed_days(const Memory& memory, model::Timestamp now);
// Probability of recall at `now` (1 for a card never rated); time counted to the millisecond.
double retrievability_now(const Parameters& w, const Memory& memory, model::Timestamp now);

// The memory after `rating` given at `now`. `fuzz_seed` picks the interval fuzz, so a replay gives the
// same due dates.
Memory review(const DeckSchedule& deck, const Memory& before, Rating rating, model::Timestamp now,
              std::uint64_t fuzz_seed);

struct LoggedRating {
  model::Timestamp at;
  Rating rating;
};
// The memory rebuilt from a card's ratings in order, starting from `start` (a new card unless the card
// came over from the ease schedule).
Memory replay(const DeckSchedule& deck, const std::vector<LoggedRating>& log, std::uint64_t fuzz_seed,
              Memory start = {});

// The seed of a card's fuzz at its n-th rating.
std::uint64_t fuzz_seed(std::string_view card_id, int reps);

// ---- The earlier ease schedule (SM-2 family), kept for decks set back to it. ----

inline constexpr double kStartEase = 2.5;
inline constexpr double kMinEase = 1.3;
inline constexpr std::chrono::minutes kEaseRelearnDelay{10};

struct EaseState {
  double easeFactor = kStartEase;
  int repetitions = 0;  // remembered ratings in a row
  int interval = 0;     // days; 0 while the card is being (re)learnt
};
struct EaseReview {
  EaseState state;
  model::Timestamp due;
};
// The state after a rating of `quality` (0..4; below 2 counts as forgotten) given at `now`.
EaseReview next_ease_review(const EaseState& state, int quality, model::Timestamp now);

// The memory of a card scheduled so far by ease and interval. An interval was the time the ease
// schedule expected recall to stay near 90 %, so it is taken as the stability; the ease is the growth
// an ordinary recall gave, so the difficulty is the D for which the recall equation (Good, at R = 0.9)
// grows S by that factor: D = 11 - (ease - 1) / (e^w8 S^-w9 (e^(0.1 w10) - 1)), clamped to 1..10.
// A card never rated stays new; one in its (re)learning pause relearns from S0(Again). Due date,
// last rating and repetitions are kept.
Memory memory_from_ease(const Parameters& w, const EaseState& ease, model::Timestamp last_reviewed,
                        model::Timestamp next_review);

}  // namespace tavrel::domain::srs
