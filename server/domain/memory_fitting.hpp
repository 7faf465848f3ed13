#pragma once
// Fitting the flashcard memory parameters to one learner's review history: the log-loss of the recall
// predictions R(t, S) against what happened (Again = forgotten) is minimised by Adam over mini-batches of
// cards, with exact gradients (forward-mode derivatives through the same equations the schedule uses) and
// every parameter kept in its bounds. A part of the cards is held back; the fitted parameters are adopted
// only when they predict those cards' reviews better than the current ones.
//
//   auto fit = fit_parameters(histories, current);
//   if (fit.adopted) store(fit.parameters);
//
// Pure computation, seconds for tens of thousands of reviews: run it off the network threads.
#include <vector>

#include "domain/spaced_repetition.hpp"

namespace tavrel::domain::srs {

// One card's ratings in order, with whole days since the one before (none for the first).
struct CardHistory {
  struct Step {
    int elapsedDays;  // ignored for the first rating
    Rating rating;
  };
  std::vector<Step> steps;
};

// Mean log-loss of the predictions for every rating given a day or more after the previous one.
// `count` receives the number of such predictions.
double log_loss(const Parameters& w, const std::vector<CardHistory>& cards, std::size_t* count = nullptr);

struct FitResult {
  Parameters parameters{};
  bool adopted = false;          // true when the fit predicts the held-back reviews better
  std::size_t reviews = 0;       // ratings in the histories
  double lossBefore = 0;         // current parameters on the held-back reviews
  double lossAfter = 0;          // fitted parameters on the held-back reviews
};

struct FitOptions {
  int epochs = 5;
  std::size_t batchReviews = 512;
  double learningRate = 0.04;
  int heldBackEvery = 5;  // every n-th card is held back
  std::uint64_t seed = 42;
};

FitResult fit_parameters(const std::vector<CardHistory>& cards, const Parameters& current,
                         const FitOptions& options = {});

// Card histories of a simulated learner whose memory follows `truth`, reviewed on the schedule the default
// parameters give (with some lateness and earliness): recall is drawn from R, recalled cards rated Good or
// now and then Hard. For tests and benchmarks of the fit.
std::vector<CardHistory> simulated_histories(const Parameters& truth, int cards, int reviews_per_card,
                                             unsigned seed);

// The fewest ratings a learner needs before their parameters are fitted.
inline constexpr std::size_t kMinReviewsToFit = 400;

}  // namespace tavrel::domain::srs
