#pragma once
// Wraps an endpoint's handler: a Refusal becomes its answer, a unique-key collision 409, an unreachable
// database 503; any other exception is logged, passed to the error recorder when the endpoint asks for
// it, and answered with the endpoint's failure answer.
//
//   router.route("/api/users/me").get(endpoint(
//       services, {.log_message = "Error fetching current user:", .operation = "GET /api/users/me"},
//       handler));
#include <functional>
#include <string>
#include <type_traits>

#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

struct FailureAnswer {
  std::string log_message{};  // console line such as "Error creating user:"; empty logs nothing
  // Error recorder operation such as "GET /api/users/me"; empty records nothing. The context is
  // { operation, userId } plus `targetUserId` = the path parameter `target_param` when one is named.
  std::string operation{};
  std::string target_param{};
  unsigned status = 500;
  std::string error = "Internal server error";
  // The 409 answer when a write collides with a unique key (a second enrollment of the same student,
  // say), as concurrent requests can make it past any earlier check.
  std::string conflict = "Already exists";
};

http::Handler endpoint(Services& services, FailureAnswer failure, http::Handler handler);

// The same for a handler that takes the services too: `Response f(Services&, http::RequestContext&)`.
//
//   router.route("/api/notifications").get(endpoint(services, {.log_message = "..."}, list));
template <class F>
requires std::is_invocable_r_v<http::Response, F&, Services&, http::RequestContext&> http::Handler endpoint(
    Services& services, FailureAnswer failure, F f) {
  return endpoint(services, std::move(failure),
                  http::Handler([&services, f = std::move(f)](http::RequestContext& ctx) mutable {
                    return f(services, ctx);
                  }));
}

// 503 with Retry-After while the database is unreachable (it broke and could not be reopened): a clear
// "try again" for the caller, never a sign-out or a bare 500.
http::Response store_unavailable_answer();

// The answer endpoint() gives for `error` (a Refusal's own answer, else the endpoint's failure
// answer, logged and recorded); for work that finishes a deferred request off the worker thread.
http::Response failure_answer(http::RequestContext& ctx, const std::exception_ptr& error);

}  // namespace tavrel::api
