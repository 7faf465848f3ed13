#include "api/analytics/day_steps.hpp"

#include <ctime>

namespace tavrel::api {

namespace {
constexpr int kMaxDays = 3660;  // a bound for the walk, far beyond any period asked for
}  // namespace

std::vector<model::Timestamp> local_day_steps(model::Timestamp start, model::Timestamp end) {
  using std::chrono::milliseconds;
  const auto seconds = std::chrono::floor<std::chrono::seconds>(start);
  const auto fraction = std::chrono::duration_cast<milliseconds>(start - seconds);
  const std::time_t start_time = seconds.time_since_epoch().count();
  std::tm local{};
  localtime_r(&start_time, &local);

  std::vector<model::Timestamp> steps;
  // Each step is counted from the start, not from the step before, so a step that falls into a
  // skipped hour does not shift the ones after it.
  for (int day = 0; day <= kMaxDays; ++day) {
    std::tm step = local;
    step.tm_mday += day;
    step.tm_isdst = -1;  // whatever offset holds on that day
    const std::time_t at = std::mktime(&step);
    if (at == static_cast<std::time_t>(-1)) break;
    const model::Timestamp t{std::chrono::duration_cast<milliseconds>(std::chrono::seconds(at)) + fraction};
    if (t > end) break;
    steps.push_back(t);
  }
  return steps;
}

}  // namespace tavrel::api
