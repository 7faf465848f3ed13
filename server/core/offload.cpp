/*
 * Frees a worker thread by handing the rest of a request to another pool. Each continue_on first
 * takes the deferred reply from the context, wraps the remaining work in a task that answers
 * through it, and then tries to queue that task. When the pool refuses, the same reply is answered
 * on the spot, so the client still hears back; the empty Response returned is only a placeholder.
 */
#include "core/offload.hpp"

#include "core/responses.hpp"

namespace tavrel::http {

Response busy_response(std::string_view message, int retry_after_seconds) {
  Response res = error_response(503, message);
  res.set(Field::retry_after, std::to_string(retry_after_seconds));
  return res;
}

namespace {

// The rest of the request as a task that answers through the deferred reply.
std::function<void()> answering_task(const std::shared_ptr<DeferredReply>& reply,
                                     std::function<Response(RequestContext&)> rest, ErrorAnswer on_error) {
  // The lambda owns a share of the reply, so the reply outlives the return of continue_on.
  return [reply, rest = std::move(rest), on_error = std::move(on_error)] {
    auto& context = reply->context();
    try {
      reply->send(rest(context));
    } catch (...) {
      reply->send(on_error ? on_error(context, std::current_exception())
                           : error_response(500, "Internal server error"));
    }
  };
}

Response pool_full_response() { return busy_response("The server is busy, please try again in a moment", 2); }

}  // namespace

Response continue_on(TaskPool& pool, RequestContext& ctx, std::function<Response(RequestContext&)> rest,
                     ErrorAnswer on_error) {
  auto reply = ctx.defer();
  // answering_task copies the shared pointer, so `reply` is still usable here after a refusal.
  if (!pool.try_post(answering_task(reply, std::move(rest), std::move(on_error)))) reply->send(pool_full_response());
  return Response{};
}

Response continue_on(FairPool& pool, RequestContext& ctx, std::function<Response(RequestContext&)> rest,
                     ErrorAnswer on_error) {
  auto reply = ctx.defer();
  // Keyed by the client's address group: KeyBusy concerns this client alone, Full the whole pool.
  switch (pool.try_post(address_group(ctx.remote_address()), answering_task(reply, std::move(rest), std::move(on_error)))) {
    case FairPool::Admission::Queued:
      break;
    case FairPool::Admission::KeyBusy: {
      Response res = error_response(429, "Too many requests from your address are in progress, please try again in a moment");
      res.set(Field::retry_after, "2");
      reply->send(std::move(res));
      break;
    }
    case FairPool::Admission::Full:
      reply->send(pool_full_response());
      break;
  }
  return Response{};
}

}  // namespace tavrel::http
