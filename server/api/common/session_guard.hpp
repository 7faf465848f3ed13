#pragma once
// The caller's session, or the 401 answer.
#include <string_view>

#include "api/services.hpp"
#include "auth/session.hpp"

namespace tavrel::api {

// The session of the request; refuses with 401 { "error": message } when there is none.
auth::Session require_session(Services& services, http::RequestContext& ctx,
                              std::string_view message = "Unauthorized");

}  // namespace tavrel::api
