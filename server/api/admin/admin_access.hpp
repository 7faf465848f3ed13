#pragma once
// The administrators' endpoints let in only a caller whose stored role is ADMIN.
#include "api/common/refusal.hpp"
#include "api/services.hpp"

namespace tavrel::api {

// The caller's session; refuses with 403 "Unauthorized - Admin access required" unless the account
// is an administrator now (a demoted administrator loses the rights at once).
inline auth::Session require_admin(Services& services, http::RequestContext& ctx) {
  auto session = services.sessions.auth(ctx);
  if (!session || !services.sessions.is_admin_now(*session)) refuse(403, "Unauthorized - Admin access required");
  return std::move(*session);
}

}  // namespace tavrel::api
