/*
 * Fits the memory model's parameters to recorded card reviews by gradient descent. card_loss
 * replays a card through the shared formulas, with plain doubles to measure a loss and with Grad
 * to obtain its derivatives in the same pass. fit_parameters trains on one part of the cards with
 * Adam steps and judges the outcome on the part held back. simulated_histories produces reviews
 * from known parameters, in the form the fit accepts.
 */
#include "domain/memory_fitting.hpp"

#include <algorithm>
#include <numbers>
#include <numeric>
#include <random>

namespace tavrel::domain::srs {

namespace {

// A number with its derivatives by every parameter.
struct Grad {
  double v = 0;
  std::array<double, kParameterCount> d{};
  Grad() = default;
  explicit(false) Grad(double value) : v(value) {}  // constants mix freely with derivatives
};

Grad operator+(Grad a, const Grad& b) {
  a.v += b.v;
  for (std::size_t i = 0; i < kParameterCount; ++i) a.d[i] += b.d[i];
  return a;
}
Grad operator-(Grad a, const Grad& b) {
  a.v -= b.v;
  for (std::size_t i = 0; i < kParameterCount; ++i) a.d[i] -= b.d[i];
  return a;
}
// Product rule: each derivative is a' * b + b' * a.
Grad operator*(const Grad& a, const Grad& b) {
  Grad out(a.v * b.v);
  for (std::size_t i = 0; i < kParameterCount; ++i) out.d[i] = a.d[i] * b.v + b.d[i] * a.v;
  return out;
}
// Quotient rule. With a = 6, a' = 1 and a constant b = 2, the value is 3 and the derivative (1 * 2
// - 0 * 6) / 4 = 0.5.
Grad operator/(const Grad& a, const Grad& b) {
  Grad out(a.v / b.v);
  const double inv = 1.0 / (b.v * b.v);
  for (std::size_t i = 0; i < kParameterCount; ++i) out.d[i] = (a.d[i] * b.v - b.d[i] * a.v) * inv;
  return out;
}
Grad operator+(Grad a, double b) { a.v += b; return a; }
Grad operator+(double b, Grad a) { a.v += b; return a; }
Grad operator-(Grad a, double b) { a.v -= b; return a; }
Grad operator-(double b, const Grad& a) { return Grad(b) - a; }
Grad operator*(Grad a, double b) {
  a.v *= b;
  for (auto& x : a.d) x *= b;
  return a;
}
Grad operator*(double b, Grad a) { return a * b; }
Grad operator/(const Grad& a, double b) { return a * (1.0 / b); }
Grad operator/(double b, const Grad& a) { return Grad(b) / a; }
// Comparisons look at the value alone, so a branch or clamp picks the same side as with doubles,
// and the derivatives follow the side picked.
bool operator<(const Grad& a, double b) { return a.v < b; }
bool operator>(const Grad& a, double b) { return a.v > b; }
bool operator<(const Grad& a, const Grad& b) { return a.v < b.v; }
Grad exp(const Grad& a) {
  Grad out(std::exp(a.v));
  for (std::size_t i = 0; i < kParameterCount; ++i) out.d[i] = a.d[i] * out.v;
  return out;
}
Grad log(const Grad& a) {
  Grad out(std::log(a.v));
  for (std::size_t i = 0; i < kParameterCount; ++i) out.d[i] = a.d[i] / a.v;
  return out;
}

// Lower limit of a predicted probability; it keeps log away from zero and caps one prediction's
// loss at about 16.1.
constexpr double kEpsilon = 1e-7;

// The card's predictions, each added to `loss` as -log p(outcome); returns how many.
template <class T, class P>
std::size_t card_loss(const P& w, const CardHistory& card, T& loss) {
  using std::log;
  std::size_t count = 0;
  T s(0.0), d(0.0);
  bool first = true;
  for (const auto& step : card.steps) {
    // The first review has no earlier state to predict from, so it only sets stability and
    // difficulty.
    if (first) {
      formulas::advance<T>(w, s, d, std::nullopt, step.rating);
      first = false;
      continue;
    }
    // A review on the same day is not scored, yet it still advances the state below.
    if (step.elapsedDays >= 1) {
      const T r = formulas::retrievability<T>(w, step.elapsedDays, s);
      // The probability of what happened: 1 - r for a lapse, r otherwise. At r = 0.9 a recall adds
      // about 0.105 to the loss and a lapse about 2.303.
      const T p = formulas::clamp_value(step.rating == Rating::Again ? 1.0 - r : r, kEpsilon, 1.0);
      // The unqualified call picks std::log for double and the overload above for Grad.
      loss = loss - log(p);
      ++count;
    }
    formulas::advance<T>(w, s, d, step.elapsedDays, step.rating);
  }
  return count;
}

// With every = 5 the cards at indexes 4, 9, 14 and so on are held back. Calls with the same
// `every` and opposite flags split the cards without overlap; every = 0 holds none back.
std::vector<const CardHistory*> pick(const std::vector<CardHistory>& cards, int every, bool held_back) {
  std::vector<const CardHistory*> out;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    if ((every > 0 && static_cast<int>(i % every) == every - 1) == held_back) out.push_back(&cards[i]);
  }
  return out;
}

double mean_loss(const Parameters& w, const std::vector<const CardHistory*>& cards, std::size_t* count) {
  double loss = 0;
  std::size_t n = 0;
  for (const auto* card : cards) n += card_loss<double>(w, *card, loss);
  if (count) *count = n;
  return n ? loss / static_cast<double>(n) : 0.0;
}

}  // namespace

double log_loss(const Parameters& w, const std::vector<CardHistory>& cards, std::size_t* count) {
  return mean_loss(w, pick(cards, 0, false), count);
}

FitResult fit_parameters(const std::vector<CardHistory>& cards, const Parameters& current, const FitOptions& options) {
  FitResult result;
  result.parameters = current;
  // Counts the steps of all cards, including held-back ones and steps that yield no prediction.
  for (const auto& card : cards) result.reviews += card.steps.size();
  auto training = pick(cards, options.heldBackEvery, false);
  const auto held_back = pick(cards, options.heldBackEvery, true);

  Parameters w = current;
  std::array<double, kParameterCount> m{}, v{};
  const double beta1 = 0.9, beta2 = 0.999;
  int t = 0;
  std::mt19937_64 random(options.seed);
  std::size_t total_reviews = 0;
  for (const auto* card : training) total_reviews += card->steps.size();
  // Rounds up, so 1000 reviews in batches of 512 make 2. batchReviews must not be zero, as it
  // divides here.
  const int batches_per_epoch =
      std::max<int>(1, static_cast<int>((total_reviews + options.batchReviews - 1) / options.batchReviews));
  const int total_steps = batches_per_epoch * options.epochs;

  for (int epoch = 0; epoch < options.epochs; ++epoch) {
    std::shuffle(training.begin(), training.end(), random);
    std::size_t next = 0;
    while (next < training.size()) {
      std::array<Grad, kParameterCount> wg;
      for (std::size_t i = 0; i < kParameterCount; ++i) {
        wg[i] = Grad(w[i]);
        // Each parameter's derivative by itself is 1 and by the others 0; from this seed the
        // gradient spreads through the formulas.
        wg[i].d[i] = 1.0;
      }
      Grad loss(0.0);
      std::size_t predictions = 0, reviews = 0;
      // A batch takes whole cards, since a card's state builds up from its first review, and may
      // therefore exceed batchReviews.
      while (next < training.size() && reviews < options.batchReviews) {
        predictions += card_loss<Grad>(wg, *training[next], loss);
        reviews += training[next]->steps.size();
        ++next;
      }
      if (predictions == 0) continue;
      // Counted before use because the corrections below divide by 1 - beta^t, which is zero at t
      // = 0.
      ++t;
      // Cosine-annealed step size over the whole run.
      const double rate = options.learningRate * 0.5 * (1.0 + std::cos(std::numbers::pi * std::min(t, total_steps) / total_steps));
      for (std::size_t i = 0; i < kParameterCount; ++i) {
        const double g = loss.d[i] / static_cast<double>(predictions);
        // A non-finite gradient would stay in the running averages for good, so this parameter
        // sits out the step.
        if (!std::isfinite(g)) continue;
        m[i] = beta1 * m[i] + (1 - beta1) * g;
        v[i] = beta2 * v[i] + (1 - beta2) * g * g;
        // Undoes the pull of the zero start: at t = 1, m is 0.1 * g and dividing by 0.1 gives back
        // g.
        const double mhat = m[i] / (1 - std::pow(beta1, t));
        const double vhat = v[i] / (1 - std::pow(beta2, t));
        w[i] = std::clamp(w[i] - rate * mhat / (std::sqrt(vhat) + 1e-8), kLowerBounds[i], kUpperBounds[i]);
      }
    }
  }

  result.lossBefore = mean_loss(current, held_back, nullptr);
  result.lossAfter = mean_loss(w, held_back, nullptr);
  // With no held-back cards, or without a strictly lower loss, the current parameters stay in the
  // result.
  result.adopted = !held_back.empty() && result.lossAfter < result.lossBefore;
  if (result.adopted) result.parameters = w;
  return result;
}

std::vector<CardHistory> simulated_histories(const Parameters& truth, int cards, int reviews_per_card,
                                             unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<CardHistory> out;
  for (int c = 0; c < cards; ++c) {
    CardHistory card;
    // Two states run side by side: s and d follow the true parameters and decide recall, while the
    // scheduled pair follows the defaults and decides the intervals.
    double s = 0, d = 0, scheduled_s = 0, scheduled_d = 0;
    std::optional<int> elapsed;
    for (int r = 0; r < reviews_per_card; ++r) {
      Rating rating = Rating::Good;
      if (elapsed) {
        const bool recalled = unit(random) < retrievability(truth, *elapsed, s);
        // After the first review, 15% of recalls are Hard and the rest Good; Easy occurs only as a
        // first rating.
        rating = !recalled ? Rating::Again : (unit(random) < 0.15 ? Rating::Hard : Rating::Good);
      } else {
        const double u = unit(random);
        rating = u < 0.2 ? Rating::Again : u < 0.3 ? Rating::Hard : u < 0.9 ? Rating::Good : Rating::Easy;
      }
      card.steps.push_back({elapsed.value_or(0), rating});
      formulas::advance<double>(truth, s, d, elapsed, rating);
      formulas::advance<double>(kDefaultParameters, scheduled_s, scheduled_d, elapsed, rating);
      // The interval is 0.7 to 1.3 times the scheduled stability: 10 gives 7 to 13 days. The
      // minimum of 1 makes every later review one that card_loss scores.
      elapsed = std::max(1, static_cast<int>(std::lround(scheduled_s * (0.7 + 0.6 * unit(random)))));
    }
    out.push_back(std::move(card));
  }
  return out;
}

}  // namespace tavrel::domain::srs
