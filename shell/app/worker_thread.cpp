/*
 * Runs a job on a pthread because the stack size must be set per thread, and carries an exception
 * from the job back to the caller through the shared Job.
 */
#include "app/worker_thread.hpp"

#include <pthread.h>

#include <exception>

namespace tavrel::shell {

namespace {

struct Job {
  const char* name;
  const std::function<void()>* work;
  std::exception_ptr failure;
};

void* run_job(void* arg) {
  auto* job = static_cast<Job*>(arg);
  pthread_setname_np(pthread_self(), job->name);
  try {
    (*job->work)();
  } catch (...) {
    // An exception leaving a thread's start routine would end the process, so it is stored for the
    // caller to rethrow.
    job->failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

bool run_on_worker_thread(const char* name, std::size_t stack_bytes, const std::function<void()>& job) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  // The thread uses this local by pointer, so the join must come before returning.
  Job state{name, &job, nullptr};
  pthread_t thread;
  const bool created = pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
                       pthread_create(&thread, &attributes, run_job, &state) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) return false;
  pthread_join(thread, nullptr);
  if (state.failure) std::rethrow_exception(state.failure);
  return true;
}

}  // namespace tavrel::shell
