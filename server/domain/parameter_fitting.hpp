#pragma once
// Each learner's flashcard memory parameters, fitted to their own review log in the background: a
// request after a rating queues the learner (once, however many ratings come), one thread of its own
// reads the log, fits (see memory_fitting.hpp) and stores the result, so requests never wait for it. A
// learner is fitted once they have kMinReviewsToFit ratings and again each time the log has grown by a
// fifth; fitted parameters replace the current ones only when they predict held-back reviews better.
//
//   ParameterFitting fitting(store);
//   fitting.request(user_id);            // after a rating; returns at once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "domain/memory_fitting.hpp"
#include "model/store.hpp"

namespace tavrel::domain {

// The learner's ratings as card histories (cards whose log starts at their first rating).
std::vector<srs::CardHistory> learner_histories(const model::Repositories& repos, const std::string& user_id);

// Fits the learner's parameters now, on the calling thread, and stores the outcome; nothing when the
// log is too short or has not grown enough since the last fit.
std::optional<srs::FitResult> fit_learner(model::Store& store, const std::string& user_id);

class ParameterFitting {
 public:
  explicit ParameterFitting(model::Store& store);
  ~ParameterFitting();
  ParameterFitting(const ParameterFitting&) = delete;
  ParameterFitting& operator=(const ParameterFitting&) = delete;

  // Queues the learner for a fit; never blocks. Learners beyond the queue's bound wait for a later rating.
  void request(const std::string& user_id);
  // Waits until the queue is empty and no fit runs (for tests).
  void wait_idle();

 private:
  void run();

  model::Store& store_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::string> queue_;
  std::set<std::string> queued_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tavrel::domain
