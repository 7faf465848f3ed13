/*
 * Turns a learner's review log into fitted memory parameters, one learner at a time on a
 * background thread. request puts a user id in a bounded queue, run takes it out and calls
 * fit_learner, which checks the growth of the log, builds the card histories, fits and stores a
 * row. The queue, the set of queued ids and the two flags are guarded by one mutex, which is
 * released while a fit runs.
 */
#include "domain/parameter_fitting.hpp"

#include <algorithm>
#include <map>

#include <boost/json/serialize.hpp>

#include "domain/flashcard_memory.hpp"
#include "logging/logger.hpp"
#include "model/errors.hpp"

namespace tavrel::domain {

namespace {

using model::FlashcardParameters;
using model::FlashcardReviewLog;
using model::Query;

constexpr std::size_t kMaxQueuedLearners = 1000;
// The most recent ratings a fit reads.
constexpr std::int64_t kMaxFittedRatings = 200000;

bool grown_enough(std::size_t reviews, const std::optional<FlashcardParameters>& last) {
  if (reviews < srs::kMinReviewsToFit) return false;
  // Growth by a fifth in whole numbers: after a fit at 500 ratings the bound is 3000, so 600
  // ratings (600 * 5) pass and 599 (2995) do not.
  return !last || reviews * 5 >= static_cast<std::size_t>(last->reviewCount) * 6;
}

}  // namespace

std::vector<srs::CardHistory> learner_histories(const model::Repositories& repos, const std::string& user_id) {
  // Read newest first so that the limit drops the oldest ratings, then reversed, because the
  // histories need them in order of time.
  auto rows = repos.flashcardReviewLog().find_many(
      Query<FlashcardReviewLog>(model::eq(&FlashcardReviewLog::studentId, user_id))
          .order_by(&FlashcardReviewLog::reviewedAt, model::Order::Desc)
          .limit(kMaxFittedRatings));
  std::reverse(rows.begin(), rows.end());
  std::map<std::string, srs::CardHistory> by_card;
  for (const auto& row : rows) {
    auto& card = by_card[row.flashcardId];
    // A history must start at the card's first rating: cards carried over from the ease schedule, or
    // whose start fell outside the window, are left out.
    if (card.steps.empty() && row.stateBefore != "new") continue;
    // A stored rating outside 1..4 is pulled to the nearest end, so 0 counts as 1 and 7 as 4.
    card.steps.push_back({row.elapsedDays, static_cast<srs::Rating>(std::clamp(row.rating, 1, 4))});
  }
  std::vector<srs::CardHistory> out;
  for (auto& [id, card] : by_card) {
    // A single rating has no earlier one to predict it from, so such a card adds nothing to the
    // fit.
    if (card.steps.size() > 1) out.push_back(std::move(card));
  }
  return out;
}

std::optional<srs::FitResult> fit_learner(model::Store& store, const std::string& user_id) {
  auto last = store.flashcardParameters().find_by(&FlashcardParameters::userId, user_id);
  const auto ratings = static_cast<std::size_t>(
      store.flashcardReviewLog().count(Query<FlashcardReviewLog>(model::eq(&FlashcardReviewLog::studentId, user_id))));
  if (!grown_enough(ratings, last)) return std::nullopt;
  const auto histories = learner_histories(store, user_id);
  const auto current = learner_parameters(store, user_id);
  auto fit = srs::fit_parameters(histories, current);

  boost::json::array w;
  for (double p : fit.parameters) w.push_back(p);
  // The row is written whether or not the fit was adopted, so the wait for more ratings starts
  // anew either way.
  FlashcardParameters row = last.value_or(FlashcardParameters{});
  row.userId = user_id;
  row.parameters = boost::json::serialize(w);
  // Counted from the whole log, so the next fit waits for a fifth more ratings whatever was usable.
  row.reviewCount = static_cast<int>(ratings);
  row.lossBefore = fit.lossBefore;
  row.lossAfter = fit.lossAfter;
  row.fittedAt = model::now();
  if (last) {
    store.flashcardParameters().update(row);
  } else {
    try {
      store.flashcardParameters().create(row);
    } catch (const model::UniqueViolation&) {  // fitted meanwhile elsewhere: that one stands
    }
  }
  return fit;
}

// The thread starts here and uses the mutex, the queue and the flags at once, so thread_ must stay
// the last member declared.
ParameterFitting::ParameterFitting(model::Store& store) : store_(store), thread_([this] { run(); }) {}

// A fit in progress is finished before the join returns; learners still queued are dropped.
ParameterFitting::~ParameterFitting() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ParameterFitting::request(const std::string& user_id) {
  {
    std::lock_guard lock(mutex_);
    // A learner leaves queued_ before their fit starts, so a rating that comes during the fit can
    // queue them again.
    if (stopping_ || queued_.count(user_id) || queue_.size() >= kMaxQueuedLearners) return;
    queued_.insert(user_id);
    queue_.push_back(user_id);
  }
  wake_.notify_one();
}

void ParameterFitting::wait_idle() {
  std::unique_lock lock(mutex_);
  // The queue is already empty while the last fit runs, hence the check of busy_ as well.
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void ParameterFitting::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    const std::string user_id = queue_.front();
    queue_.pop_front();
    queued_.erase(user_id);
    busy_ = true;
    lock.unlock();
    // A failed fit is logged and the thread goes on to the next learner; the failed one waits for
    // another request.
    try {
      fit_learner(store_, user_id);
    } catch (const std::exception& e) {
      logger().error("Error fitting flashcard parameters:", {{"error", e.what()}});
    }
    lock.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace tavrel::domain
