#include "core/offload.hpp"

#include "core/responses.hpp"

namespace tavrel::http {

Response busy_response(std::string_view message, int retry_after_seconds) {
  Response res = error_response(503, message);
  res.set(Field::retry_after, std::to_string(retry_after_seconds));
  return res;
}

Response continue_on(TaskPool& pool, RequestContext& ctx, std::function<Response(RequestContext&)> rest,
                     ErrorAnswer on_error) {
  auto reply = ctx.defer();
  const bool queued = pool.try_post([reply, rest = std::move(rest), on_error = std::move(on_error)] {
    auto& context = reply->context();
    try {
      reply->send(rest(context));
    } catch (...) {
      reply->send(on_error ? on_error(context, std::current_exception())
                           : error_response(500, "Internal server error"));
    }
  });
  if (!queued) reply->send(busy_response("The server is busy, please try again in a moment", 2));
  return Response{};
}

}  // namespace tavrel::http
