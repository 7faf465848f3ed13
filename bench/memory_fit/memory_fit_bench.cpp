// Times one fit of a learner's flashcard parameters on 20,000 simulated reviews (2,500 cards of 8) and
// prints the seconds and the held-back log-loss before and after. Exits 1 when the fit takes 5 s or more.
#include <chrono>
#include <cstdio>

#include "domain/memory_fitting.hpp"

using namespace tavrel::domain::srs;

int main() {
  Parameters truth = kDefaultParameters;
  truth[0] = 1.5;
  truth[2] = 6.0;
  truth[8] = 1.2;
  truth[20] = 0.5;
  const auto histories = simulated_histories(truth, 2500, 8, 11);
  const auto start = std::chrono::steady_clock::now();
  const auto fit = fit_parameters(histories, kDefaultParameters);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("fit of %zu reviews: %.2f s, held-back log-loss %.4f -> %.4f (%s)\n", fit.reviews, seconds,
              fit.lossBefore, fit.lossAfter, fit.adopted ? "adopted" : "kept the current parameters");
  return seconds < 5.0 ? 0 : 1;
}
