#pragma once
// The endpoints under /api/auth/ (CSRF token, credentials sign-in, session, sign-out) and /api/csrf/token.
#include "auth/session.hpp"
#include "core/router.hpp"

namespace tavrel::auth {

void register_auth_routes(http::Router& router, SessionService& sessions);

// The credential check: the account for an exact e-mail and matching password, or nullopt.
std::optional<SessionUser> authorize(UserDirectory& users, const std::string& email,
                                     const std::string& password);

}  // namespace tavrel::auth
