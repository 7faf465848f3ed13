#pragma once
// A short-lived thread with a stack of its own size, joined before the caller goes on.
#include <cstddef>
#include <functional>

namespace tavrel::shell {

inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// Runs `job` on a new thread named `name` (at most 15 characters) with `stack_bytes` of stack and waits
// for it. Returns false when the thread cannot be created; exceptions of `job` are rethrown here.
bool run_on_worker_thread(const char* name, std::size_t stack_bytes, const std::function<void()>& job);

}  // namespace tavrel::shell
