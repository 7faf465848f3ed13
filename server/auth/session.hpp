#pragma once
// Sessions: a sealed token in a cookie carries the user's id, role and session id. Stored per account: an
// epoch (raising it ends every session) and the sessions ended one by one until their tokens run out.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/json.hpp>

#include "auth/token.hpp"
#include "core/request_context.hpp"

namespace tavrel::auth {

constexpr std::int64_t kSessionLifetimeSeconds = 30 * 24 * 3600;
// Longest value of one cookie; longer tokens are split into numbered cookies.
constexpr std::size_t kCookieChunkSize = 3936;

struct SessionUser {
  std::string id;
  std::string email;
  std::optional<std::string> name;
  std::string role;
};

struct Session {
  SessionUser user;
  std::int64_t expires_ms = 0;
  // Names this sign-in on this device; kept when the token is re-issued, so one device can sign out alone.
  std::string id;
  boost::json::object to_json() const;
};

// An e-mail address as accounts store it: without surrounding white space, in lower case.
std::string normalized_email(std::string_view email);

// An account as the sign-in check needs it.
struct UserAccount {
  std::string id;
  std::string email;
  std::optional<std::string> name;
  std::string role;
  std::optional<std::string> password_hash;
  // Sessions carry the epoch they were issued in; raising it ends every session of the account.
  std::int64_t session_epoch = 0;
  // Sessions of the account ended one by one (signed out on one device) that have not run out yet.
  std::vector<std::string> ended_sessions;
  // A self-registered teacher account not yet approved by an administrator: no sign-in.
  bool awaiting_approval = false;
};

// Which sessions ended: one (session_id set) or every session of the account (session_id empty).
struct SessionEnd {
  std::string user_id;
  std::string session_id;
  bool covers(const std::string& user, const std::string& session) const {
    return user == user_id && (session_id.empty() || session == session_id);
  }
};

// Where accounts are looked up (the store in the server, a fake in tests). Called on worker threads.
class UserDirectory {
 public:
  virtual ~UserDirectory() = default;
  virtual std::optional<UserAccount> find_by_email(const std::string& email) = 0;
  virtual std::optional<UserAccount> find_by_id(const std::string& id) = 0;
  // Raises the account's session epoch: every session issued before ends.
  virtual void end_sessions(const std::string& id) = 0;
  // Ends one session of the account; it is remembered until `until_ms`, when its token runs out anyway.
  virtual void end_session(const std::string& /*user_id*/, const std::string& /*session_id*/,
                           std::int64_t /*until_ms*/) {}
  // Notes a successful sign-in (the account's last-login time).
  virtual void record_sign_in(const std::string& /*user_id*/) {}
  // How long a new session lasts, as the administrators set it.
  virtual std::int64_t session_lifetime_seconds() { return kSessionLifetimeSeconds; }
};

struct CookieNames {
  std::string session;
  std::string csrf;
  std::string callback;
};

// Splits a value into chunks of at most kCookieChunkSize characters (one chunk when it fits).
std::vector<std::string> split_cookie_value(const std::string& value);

class SessionService {
 public:
  SessionService(const std::string& session_secret, std::shared_ptr<UserDirectory> users);

  // The request's session, or nullopt (no cookie, a token that does not open, expired, or an account
  // that no longer exists). Read once per request and kept in the request's locals.
  std::optional<Session> auth(http::RequestContext& ctx);

  // The role stored now for a user, read through a cache of a few seconds; nullopt when the account is gone.
  std::optional<std::string> current_role(const std::string& user_id);
  // Ends every session of the account, on every device ("sign out everywhere", a password change).
  void end_sessions(const std::string& user_id);
  // Ends this one session (signing out on one device); the account's other sessions go on.
  void end_session(const Session& session);
  // The account was changed (its role, say): its sessions read it afresh from the next request on.
  void account_changed(const std::string& user_id) { forget_account(user_id); }
  // Called (on the ending thread) after sessions ended, so that live connections opened with them close.
  void on_sessions_ended(std::function<void(const SessionEnd&)> listener);
  // Administrator rights follow the stored role, so a demoted administrator loses them at once.
  bool is_admin_now(const Session& session) { return current_role(session.user.id) == "ADMIN"; }

  // A fresh token for the user expiring one session lifetime after now; returns the token and its expiry (ms).
  // The token carries the account's current session epoch and `session_id` (a new one when empty).
  std::pair<std::string, std::int64_t> issue(const SessionUser& user, const std::string& session_id = {});
  void set_session_cookie(http::Response& res, const http::RequestContext& ctx, const std::string& token,
                          std::int64_t expires_ms) const;
  void clear_session_cookie(http::Response& res, const http::RequestContext& ctx) const;

  // The token of a valid CSRF cookie of the request (token part hashes to its hash part).
  std::optional<std::string> csrf_token_from_cookie(const http::RequestContext& ctx) const;
  // Sets a new CSRF cookie and returns its token.
  std::string set_new_csrf_cookie(http::Response& res, const http::RequestContext& ctx) const;
  // True when the submitted token equals the token of a valid CSRF cookie.
  bool csrf_matches(const http::RequestContext& ctx, const std::string& submitted) const;

  static CookieNames cookie_names(bool secure);
  UserDirectory& users() { return *users_; }

 private:
  std::optional<std::string> read_session_token(const http::RequestContext& ctx) const;
  std::string csrf_hash(const std::string& token) const;
  std::optional<Session> read_session(http::RequestContext& ctx);

  std::string secret_;
  TokenCodec codec_;
  std::shared_ptr<UserDirectory> users_;

  struct CachedAccount {
    std::optional<std::string> role;  // nullopt: the account is gone
    std::int64_t session_epoch = 0;
    std::vector<std::string> ended_sessions;
    std::chrono::steady_clock::time_point fetched;
  };
  CachedAccount current_account(const std::string& user_id);

  void forget_account(const std::string& user_id);
  void announce(const SessionEnd& ended);

  std::mutex roles_mutex_;
  std::unordered_map<std::string, CachedAccount> roles_;
  std::mutex listeners_mutex_;
  std::vector<std::function<void(const SessionEnd&)>> listeners_;
};

std::int64_t now_ms();

}  // namespace tavrel::auth
