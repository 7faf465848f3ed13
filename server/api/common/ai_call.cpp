#include "api/common/ai_call.hpp"

#include <exception>

#include "ai/ai_calls.hpp"
#include "ai/cancellation.hpp"
#include "ai/cloud_policy.hpp"
#include "base/metrics.hpp"
#include "api/common/endpoint.hpp"
#include "core/offload.hpp"

namespace tavrel::api {

namespace {

http::Response busy_user(int per_user) {
  return http::error_response(429,
                              "You already have " + std::to_string(per_user) +
                                  " AI requests in progress. Please wait for them to finish and try again.");
}

http::Response pool_full() {
  return http::busy_response("The AI assistant is busy, please try again in a moment", 5);
}

}  // namespace

http::Response run_ai_call(Services& services, http::RequestContext& ctx, const std::string& user_id,
                           AiWork work) {
  auto cancellation = std::make_shared<ai::Cancellation>();
  auto reply = ctx.defer();
  auto task = [&services, reply, work = std::move(work)] {
    AiCall call{services.ai.provider(), reply->context(), *reply};
    using metrics::AiOutcome;
    try {
      reply->send(work(call));
      metrics::process().ai_call(AiOutcome::answered);
    } catch (const ai::CallCancelled&) {
      metrics::process().ai_call(AiOutcome::cancelled);
      // The client went away or the server stops: nobody to tell, nothing to record.
      if (!reply->answered()) reply->send(http::busy_response("The AI call was cancelled", 5));
    } catch (const ai::CloudRefused& refused) {
      metrics::process().ai_call(AiOutcome::refused);
      // Not a fault: a cloud model that is switched off or a day's quota used up.
      if (!reply->answered()) reply->send(http::error_response(refused.status(), refused.what()));
    } catch (const ai::OwnServiceError& failed) {
      metrics::process().ai_call(AiOutcome::refused);
      // The service of the user's own settings failed (a wrong key, an unreachable address, an unknown
      // model): the user mends it; it is no fault of this server and is not recorded as one.
      if (!reply->answered()) reply->send(http::error_response(502, failed.what()));
      reply->break_off();
    } catch (...) {
      metrics::process().ai_call(AiOutcome::failed);
      // A stream already under way breaks off unfinished; otherwise the endpoint's failure answer.
      if (!reply->answered()) reply->send(failure_answer(reply->context(), std::current_exception()));
      reply->break_off();
    }
    reply->end();
  };
  switch (services.ai.start(user_id, ctx.remote_address(), cancellation, std::move(task))) {
    case ai::AiCalls::Admission::Started:
      reply->on_client_gone([cancellation] { cancellation->cancel(); });
      break;
    case ai::AiCalls::Admission::UserBusy:
      metrics::process().ai_call(metrics::AiOutcome::user_busy);
      reply->send(busy_user(services.ai.limits().per_user));
      break;
    case ai::AiCalls::Admission::AddressBusy:
      metrics::process().ai_call(metrics::AiOutcome::user_busy);
      reply->send(http::error_response(
          429, "Too many AI requests from your network are in progress. Please wait for them to finish and try again."));
      break;
    case ai::AiCalls::Admission::Full:
      metrics::process().ai_call(metrics::AiOutcome::pool_full);
      reply->send(pool_full());
      break;
  }
  return http::Response{};  // the deferred reply answers
}

}  // namespace tavrel::api
