#include "api/common/endpoint.hpp"

#include <exception>

#include "api/common/refusal.hpp"
#include "core/offload.hpp"
#include "logging/error_recorder.hpp"
#include "logging/logger.hpp"
#include "model/errors.hpp"

namespace tavrel::api {

namespace {

// The caller's id for the recorder; a session read that fails leaves it out.
std::optional<std::string> caller_id(Services& services, http::RequestContext& ctx) {
  try {
    if (auto session = services.sessions.auth(ctx)) return session->user.id;
  } catch (...) {
  }
  return std::nullopt;
}

bool is_client_fault(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const MalformedBody&) {
    return true;
  } catch (...) {
    return false;
  }
}

http::Response fail(Services& services, const FailureAnswer& failure, http::RequestContext& ctx,
                    const std::exception_ptr& error) {
  if (!failure.log_message.empty()) logger().error(failure.log_message, errorFields(error));
  // The recorder keeps faults of the server: a client's unreadable body is answered the same way
  // but is not one, and recording it would let any caller rewrite the recorder's files at will.
  if (!failure.operation.empty() && !is_client_fault(error)) {
    boost::json::object context{{"operation", failure.operation}};
    if (auto id = caller_id(services, ctx)) context["userId"] = *id;
    if (!failure.target_param.empty()) context["targetUserId"] = ctx.param(failure.target_param);
    workflowErrorLogger().logError(RecordedError(error), context);
  }
  return http::error_response(failure.status, failure.error);
}

using FailureFn = std::function<http::Response(http::RequestContext&, const std::exception_ptr&)>;
constexpr const char* kFailureKey = "endpoint.failure";

}  // namespace

http::Response store_unavailable_answer() {
  return http::busy_response("The database is unreachable, please try again in a moment", 5);
}

http::Response failure_answer(http::RequestContext& ctx, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Refusal& refusal) {
    return refusal.response();
  } catch (const model::ConnectionLost& lost) {
    logger().warn("Database unreachable", {{"error", lost.what()}});
    return store_unavailable_answer();
  } catch (...) {
  }
  auto it = ctx.locals().find(kFailureKey);
  if (it != ctx.locals().end()) {
    if (const auto* fn = std::any_cast<FailureFn>(&it->second)) return (*fn)(ctx, error);
  }
  return http::error_response(500, "Internal server error");
}

http::Handler endpoint(Services& services, FailureAnswer failure, http::Handler handler) {
  return [&services, failure = std::move(failure), handler = std::move(handler)](http::RequestContext& ctx) {
    // Kept with the request, so that work finishing it later answers failures the same way.
    ctx.locals()[kFailureKey] = FailureFn([&services, failure](http::RequestContext& c, const std::exception_ptr& e) {
      return fail(services, failure, c, e);
    });
    try {
      return handler(ctx);
    } catch (const Refusal& refusal) {
      return refusal.response();
    } catch (const model::UniqueViolation&) {
      return http::error_response(409, failure.conflict);
    } catch (const model::ConnectionLost& lost) {
      logger().warn("Database unreachable", {{"error", lost.what()}});
      return store_unavailable_answer();
    } catch (...) {
      return fail(services, failure, ctx, std::current_exception());
    }
  };
}

}  // namespace tavrel::api
