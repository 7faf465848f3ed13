#pragma once
// Moves the rest of a request to another pool (bcrypt's, say), freeing the worker thread at once:
//
//   return http::continue_on(password_pool(), ctx, [](http::RequestContext& ctx) { return slow_part(ctx); });
//
// A full pool answers 503 with Retry-After. An exception from `rest` is answered by `on_error`
// (default: 500 "Internal server error").
#include <exception>
#include <functional>

#include "core/request_context.hpp"
#include "core/fair_pool.hpp"
#include "core/task_pool.hpp"

namespace tavrel::http {

using ErrorAnswer = std::function<Response(RequestContext&, const std::exception_ptr&)>;

// Returns the placeholder of a deferred request; the answer leaves through the deferred reply.
Response continue_on(TaskPool& pool, RequestContext& ctx, std::function<Response(RequestContext&)> rest,
                     ErrorAnswer on_error = {});

// The same on a pool shared fairly among callers, the caller being the request's client address (its
// /64 for IPv6). A client with its share of work waiting gets 429 with Retry-After.
Response continue_on(FairPool& pool, RequestContext& ctx, std::function<Response(RequestContext&)> rest,
                     ErrorAnswer on_error = {});

// The answer to a request that found a pool full.
Response busy_response(std::string_view message, int retry_after_seconds);

}  // namespace tavrel::http
