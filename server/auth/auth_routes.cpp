#include "auth/auth_routes.hpp"

#include <memory>

#include "auth/password.hpp"
#include "auth/sign_in_limiter.hpp"
#include "core/fair_pool.hpp"
#include "core/offload.hpp"
#include "core/responses.hpp"
#include "logging/logger.hpp"
#include "logging/security_logger.hpp"

namespace tavrel::auth {

namespace {

using http::RequestContext;
using http::Response;

// Percent-encodes what a cookie value may not hold.
std::string cookie_safe(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c <= 0x20 || c >= 0x7f || c == ';' || c == ',' || c == '"' || c == '\\' || c == '%') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// The client asks for a JSON { url } answer instead of a redirect.
bool wants_json(const RequestContext& ctx, const std::map<std::string, std::string>& form) {
  auto it = form.find("json");
  return ctx.header("x-auth-return-redirect") == "1" || (it != form.end() && it->second == "true");
}

// Only same-site targets are followed after sign-in or sign-out; anything else goes to the start page.
std::string safe_return_url(const RequestContext& ctx, const std::string& requested) {
  const std::string origin = ctx.origin();
  if (requested.size() > 2048) return origin + "/";
  if (!requested.empty() && requested[0] == '/' &&
      (requested.size() == 1 || (requested[1] != '/' && requested[1] != '\\'))) {
    return origin + requested;
  }
  if (requested.rfind(origin + "/", 0) == 0 || requested == origin) return requested;
  return origin + "/";
}

Response answer_with_url(const RequestContext& ctx, const std::map<std::string, std::string>& form,
                         const std::string& url, unsigned json_status = 200) {
  if (wants_json(ctx, form)) return http::json_response(json_status, boost::json::object{{"url", url}});
  return http::redirect_response(url, 302);
}

Response missing_csrf(const RequestContext& ctx, const std::map<std::string, std::string>& form) {
  logger().warn("MissingCSRF: a sign-in or sign-out form arrived without a matching CSRF token",
                {{"path", ctx.path()}});
  return answer_with_url(ctx, form, ctx.origin() + "/login?error=MissingCSRF", 403);
}

Response csrf_endpoint(SessionService& sessions, RequestContext& ctx) {
  Response res = http::json_response(200, boost::json::object{});
  std::string token;
  if (auto existing = sessions.csrf_token_from_cookie(ctx)) {
    token = *existing;
  } else {
    token = sessions.set_new_csrf_cookie(res, ctx);
  }
  res.body() = boost::json::serialize(boost::json::object{{"csrfToken", token}});
  res.prepare_payload();
  res.set(http::Field::cache_control, "no-store");
  return res;
}

// Runs on the password pool: the account lookup and bcrypt.
Response sign_in(SessionService& sessions, SignInLimiter& limiter, RequestContext& ctx,
                 const std::map<std::string, std::string>& form) {
  const std::string email = normalized_email(form.at("email"));
  const std::string address = http::address_group(ctx.remote_address());
  if (const auto wait_ms = limiter.wait_ms(email, address); wait_ms > 0) {
    const std::string seconds = std::to_string((wait_ms + 999) / 1000);
    securityLogger().authFailure("sign-in refused: too many failed attempts from this address",
                                 {{"email", email}, {"retryAfterSeconds", seconds}});
    Response res = answer_with_url(
        ctx, form, ctx.origin() + "/login?error=TooManyAttempts&code=throttled&retryAfter=" + seconds, 429);
    res.set(http::Field::retry_after, seconds);
    return res;
  }
  // The address as typed: authorize finds an account stored before addresses were normalised by it.
  auto checked = authorize(sessions.users(), form.at("email"), form.at("password"));
  if (checked.awaiting_approval) {
    // The right password of an account an administrator has not approved yet: the sign-in page says so.
    limiter.record_success(email, address);
    return answer_with_url(ctx, form, ctx.origin() + "/login?error=CredentialsSignin&code=awaiting_approval");
  }
  auto& user = checked.user;
  if (!user) {
    if (!email.empty()) limiter.record_failure(email, address);
    return answer_with_url(ctx, form, ctx.origin() + "/login?error=CredentialsSignin&code=credentials");
  }
  limiter.record_success(email, address);
  logger().debug("JWT callback:", {{"hasToken", true}, {"hasUser", true}});
  logger().debug("Setting token role:", {{"role", user->role}});
  auto [token, expires] = sessions.issue(*user);
  const std::string url = safe_return_url(ctx, form.at("callbackUrl"));
  Response res = answer_with_url(ctx, form, url);
  sessions.set_session_cookie(res, ctx, token, expires);
  http::add_cookie(res, SessionService::cookie_names(ctx.secure()).callback + "=" + cookie_safe(url) +
                            "; Path=/; HttpOnly; SameSite=Lax" + (ctx.secure() ? "; Secure" : ""));
  return res;
}

Response credentials_callback(SessionService& sessions, SignInLimiter& limiter, RequestContext& ctx) {
  auto form = ctx.form_fields();
  if (!sessions.csrf_matches(ctx, form["csrfToken"])) return missing_csrf(ctx, form);
  for (const char* name : {"email", "password", "callbackUrl"}) form.try_emplace(name);
  // bcrypt takes a quarter of a second: off the worker threads, on its own small pool, which each
  // client address shares fairly with the others.
  return http::continue_on(password_pool(), ctx, [&sessions, &limiter, form](RequestContext& ctx) {
    return sign_in(sessions, limiter, ctx, form);
  });
}

Response session_endpoint(SessionService& sessions, RequestContext& ctx) {
  auto session = sessions.auth(ctx);
  if (!session) {
    Response res = http::json_response(200, nullptr);
    res.set(http::Field::cache_control, "no-store");
    return res;
  }
  // Each read slides the expiry forward by re-issuing the token; the token stays the same session, so
  // signing out of it ends every copy of it.
  auto [token, expires] = sessions.issue(session->user, session->id);
  session->expires_ms = expires;
  Response res = http::json_response(200, session->to_json());
  res.set(http::Field::cache_control, "no-store");
  sessions.set_session_cookie(res, ctx, token, expires);
  return res;
}

// Signing out ends this session for real (a copy of its cookie kept elsewhere stops working too); the
// account's sessions on other devices go on. `everywhere` ends them all.
Response end_and_answer(SessionService& sessions, RequestContext& ctx, bool everywhere) {
  auto form = ctx.form_fields();
  if (!sessions.csrf_matches(ctx, form["csrfToken"])) return missing_csrf(ctx, form);
  if (auto session = sessions.auth(ctx)) {
    if (everywhere) {
      sessions.end_sessions(session->user.id);
    } else {
      sessions.end_session(*session);
    }
  }
  Response res = answer_with_url(ctx, form, safe_return_url(ctx, form["callbackUrl"]));
  sessions.clear_session_cookie(res, ctx);
  return res;
}

Response signout_post(SessionService& sessions, RequestContext& ctx) { return end_and_answer(sessions, ctx, false); }

Response signout_everywhere(SessionService& sessions, RequestContext& ctx) {
  return end_and_answer(sessions, ctx, true);
}

Response signout_page(SessionService& sessions, RequestContext& ctx) {
  Response res = http::text_response(200, "", "text/html; charset=utf-8");
  std::string token;
  if (auto existing = sessions.csrf_token_from_cookie(ctx)) {
    token = *existing;
  } else {
    token = sessions.set_new_csrf_cookie(res, ctx);
  }
  res.body() =
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Sign out</title>"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"></head>"
      "<body style=\"font-family:sans-serif;display:flex;justify-content:center;margin-top:20vh\">"
      "<form action=\"/api/auth/signout\" method=\"POST\"><h1>Sign out</h1>"
      "<p>Are you sure you want to sign out?</p>"
      "<input type=\"hidden\" name=\"csrfToken\" value=\"" +
      token +
      "\">"
      "<button type=\"submit\">Sign out</button></form></body></html>";
  res.prepare_payload();
  return res;
}

}  // namespace

Authorization authorize(UserDirectory& users, const std::string& email, const std::string& password) {
  if (email.empty() || password.empty()) {
    logger().info("Missing credentials");
    return {};
  }
  try {
    // Looked up as registration stores it (trimmed, lower case); an account stored before that rule
    // is still found by the address exactly as typed.
    const std::string normalized = normalized_email(email);
    auto account = users.find_by_email(normalized);
    if (!account && normalized != email) account = users.find_by_email(email);
    if (!account || !account->password_hash || account->password_hash->empty()) {
      // As slow as a wrong password, so that the answer's time does not tell who has an account.
      verify_against_dummy(password);
      logger().info("User not found or no password for:", {{"email", email}});
      return {};
    }
    if (!verify_password(password, *account->password_hash)) {
      logger().info("Invalid password for:", {{"email", email}});
      return {};
    }
    if (account->awaiting_approval) {
      logger().info("Account awaits approval:", {{"email", email}});
      return {.awaiting_approval = true};
    }
    logger().info("User authenticated successfully:", {{"email", email}, {"role", account->role}});
    users.record_sign_in(account->id);
    return {.user = SessionUser{account->id, account->email, account->name, account->role}};
  } catch (const std::exception& e) {
    logger().error("Error in authorize function:", errorFields(e));
    return {};
  }
}

void register_auth_routes(http::Router& router, SessionService& sessions,
                          std::shared_ptr<redis::RedisClient> shared) {
  auto bind = [&sessions](Response (*fn)(SessionService&, RequestContext&)) {
    return [&sessions, fn](RequestContext& ctx) { return fn(sessions, ctx); };
  };
  auto limiter = std::make_shared<SignInLimiter>(SignInPolicy{}, std::move(shared));
  router.route("/api/auth/csrf").get(bind(csrf_endpoint));
  router.route("/api/csrf/token").get(bind(csrf_endpoint));
  router.route("/api/auth/callback/credentials").post([&sessions, limiter](RequestContext& ctx) {
    return credentials_callback(sessions, *limiter, ctx);
  });
  router.route("/api/auth/session").get(bind(session_endpoint));
  router.route("/api/auth/signout").get(bind(signout_page)).post(bind(signout_post));
  router.route("/api/auth/signout/everywhere").post(bind(signout_everywhere));
}

}  // namespace tavrel::auth
