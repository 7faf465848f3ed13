#pragma once
// The endpoints under /api/auth/ (CSRF token, credentials sign-in, session, sign-out) and /api/csrf/token.
#include "auth/session.hpp"
#include "core/router.hpp"
#include "redis/redis_client.hpp"

namespace tavrel::auth {

// With `shared` (Redis), failed sign-ins are counted across every server process using it.
void register_auth_routes(http::Router& router, SessionService& sessions,
                          std::shared_ptr<redis::RedisClient> shared = nullptr);

// The credential check: `user` is the account for an exact e-mail and matching password when it may
// sign in; `awaiting_approval` says that the password matched but the account (a teacher that
// registered itself) waits for an administrator's approval.
struct Authorization {
  std::optional<SessionUser> user;
  bool awaiting_approval = false;
};
Authorization authorize(UserDirectory& users, const std::string& email, const std::string& password);

}  // namespace tavrel::auth
