/*
 * Makes a session a precondition: a missing one, or one with an empty user id, throws a 401.
 */
#include "api/common/session_guard.hpp"

#include "api/common/refusal.hpp"

namespace tavrel::api {

auth::Session require_session(Services& services, http::RequestContext& ctx, std::string_view message) {
  auto session = services.sessions.auth(ctx);
  if (!session || session->user.id.empty()) refuse(401, message);
  return std::move(*session);
}

}  // namespace tavrel::api
