/*
 * Turns session cookies into sessions and back, and can end a session before its token expires. A
 * request's token is joined from its cookies, decrypted, checked for expiry and then held against
 * the account's present role, session epoch and ended sessions. That account state comes from the
 * user directory through a cache of a few seconds, shared by all requests under a mutex. Ending a
 * session writes to the directory first, then drops the cached account, then tells the listeners.
 * The CSRF functions work apart from this, on a cookie that carries its own keyed hash.
 */
#include "auth/session.hpp"

#include <limits>

#include <algorithm>
#include <charconv>
#include <map>

#include "auth/crypto.hpp"
#include "core/responses.hpp"
#include "logging/logger.hpp"
#include "logging/time_text.hpp"

namespace tavrel::auth {

namespace {

// Bounds how long another process may go on accepting an ended session or an old role from its
// cache.
constexpr auto kRoleCacheTtl = std::chrono::seconds(3);
constexpr std::size_t kRoleCacheMax = 10000;
// The key under which a request keeps its session once it has been read.
const char* kSessionLocal = "auth.session";

// A `max_age_seconds` of 0 makes the browser delete the cookie. Without a value there is no
// Max-Age, and the cookie lasts as long as the browser's own session.
std::string cookie_attributes(bool secure, std::optional<std::int64_t> max_age_seconds) {
  std::string attrs = "; Path=/; HttpOnly; SameSite=Lax";
  if (secure) attrs += "; Secure";
  if (max_age_seconds) attrs += "; Max-Age=" + std::to_string(*max_age_seconds);
  return attrs;
}

std::optional<std::string> string_claim(const boost::json::object& claims, std::string_view key) {
  auto it = claims.find(key);
  if (it == claims.end() || !it->value().is_string()) return std::nullopt;
  return std::string(it->value().as_string());
}

std::optional<std::int64_t> number_claim(const boost::json::object& claims, std::string_view key) {
  auto it = claims.find(key);
  if (it == claims.end()) return std::nullopt;
  // Only whole numbers that fit: anything else (a fraction, 1e300, a number past 2^63) is no claim.
  boost::system::error_code ec;
  const auto number = it->value().to_number<std::int64_t>(ec);
  if (ec) return std::nullopt;
  return number;
}

}  // namespace

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A missing name is sent as null, so the client finds the key either way.
boost::json::object Session::to_json() const {
  boost::json::object u{{"id", user.id}, {"email", user.email}, {"image", nullptr}, {"role", user.role}};
  u["name"] = user.name ? boost::json::value(*user.name) : boost::json::value(nullptr);
  return {{"user", u}, {"expires", isoUtcMilliseconds(expires_ms)}};
}

// An empty value still gives one empty chunk, so callers may count on at least one.
std::vector<std::string> split_cookie_value(const std::string& value) {
  std::vector<std::string> chunks;
  for (std::size_t i = 0; i < value.size(); i += kCookieChunkSize)
    chunks.push_back(value.substr(i, kCookieChunkSize));
  if (chunks.empty()) chunks.emplace_back();
  return chunks;
}

SessionService::SessionService(const std::string& session_secret, std::shared_ptr<UserDirectory> users)
    : secret_(session_secret), codec_(session_secret), users_(std::move(users)) {}

// Browsers accept a `__Host-` cookie only with Secure, Path=/ and no Domain, and a `__Secure-` one
// only with Secure. cookie_attributes meets both. Reading and writing must choose by the same
// `secure` flag, or the cookie is not found again.
CookieNames SessionService::cookie_names(bool secure) {
  if (secure) {
    return {"__Secure-tavrel.session-token", "__Host-tavrel.csrf-token", "__Secure-tavrel.callback-url"};
  }
  return {"tavrel.session-token", "tavrel.csrf-token", "tavrel.callback-url"};
}

std::optional<std::string> SessionService::read_session_token(const http::RequestContext& ctx) const {
  const std::string name = cookie_names(ctx.secure()).session;
  if (auto whole = ctx.cookie(name)) return whole;
  // Chunked: name.0, name.1, ... joined in the order of their numbers.
  std::map<int, std::string> parts;
  const std::string prefix = name + ".";
  for (auto& [key, value] : ctx.cookies()) {
    if (key.rfind(prefix, 0) != 0) continue;
    std::string index = key.substr(prefix.size());
    // At most three digits keeps std::stoi within range. The integer keys put chunk 10 after chunk
    // 2, where text keys would put it before.
    if (index.empty() || index.size() > 3 || !std::all_of(index.begin(), index.end(), ::isdigit)) continue;
    parts[std::stoi(index)] = value;
  }
  if (parts.empty()) return std::nullopt;
  std::string joined;
  int expected = 0;
  for (auto& [index, value] : parts) {
    if (index != expected++) return std::nullopt;  // a gap: the token is incomplete
    joined += value;
  }
  return joined;
}

// The checks that need just the token come first, so a missing, undecryptable or expired one costs
// no account lookup. An empty result means signed out, while a failed lookup throws.
std::optional<Session> SessionService::read_session(http::RequestContext& ctx) {
  auto token = read_session_token(ctx);
  if (!token) return std::nullopt;
  auto claims = codec_.decrypt(*token);
  if (!claims) return std::nullopt;
  auto sub = string_claim(*claims, "sub");
  auto exp = number_claim(*claims, "exp");
  // Compared in seconds: an expiry whose milliseconds overflow (far past or future) is no expiry.
  constexpr std::int64_t kLatestExpiry = std::numeric_limits<std::int64_t>::max() / 1000;
  if (!sub || !exp || *exp > kLatestExpiry || *exp <= now_ms() / 1000) return std::nullopt;
  // A deleted account's token stops working at once; so does one issued before the account's
  // sessions were ended (sign-out, a password change).
  const auto account = current_account(*sub);
  // An empty role is how the cache records that no such account exists.
  if (!account.role) return std::nullopt;
  // Raising the epoch ends all earlier tokens together: one issued at epoch 2 fails once the
  // account stands at 3. A token without the claim counts as epoch 0.
  if (number_claim(*claims, "sep").value_or(0) != account.session_epoch) return std::nullopt;
  // Tokens made before sessions had ids of their own are named by their token id.
  auto session_id = string_claim(*claims, "sid");
  if (!session_id) session_id = string_claim(*claims, "jti");
  if (session_id && std::find(account.ended_sessions.begin(), account.ended_sessions.end(), *session_id) !=
                        account.ended_sessions.end()) {
    return std::nullopt;  // signed out on this device
  }
  Session session;
  session.user.id = *sub;
  session.user.email = string_claim(*claims, "email").value_or("");
  session.user.name = string_claim(*claims, "name");
  // The role stored now, not the one the token was issued with: a demoted account loses its rights
  // at once, and re-issued tokens carry the new role.
  session.user.role = *account.role;
  session.expires_ms = *exp * 1000;
  // A token with neither id leaves this empty, and end_session then ends all the account's
  // sessions instead.
  session.id = session_id.value_or("");
  logger().debug("Session callback:", {{"hasToken", true}});
  logger().debug("Setting session user:", {{"id", session.user.id}, {"role", session.user.role}});
  return session;
}

// Reads the session at most once per request if that succeeds. "Not signed in" is remembered as
// well, as an empty optional, so the stored type must stay exactly this one for the cast.
std::optional<Session> SessionService::auth(http::RequestContext& ctx) {
  auto& locals = ctx.locals();
  if (auto it = locals.find(kSessionLocal); it != locals.end()) {
    return std::any_cast<std::optional<Session>>(it->second);
  }
  std::optional<Session> session;
  try {
    session = read_session(ctx);
  } catch (const std::exception& e) {
    // The account could not be read (the database is unreachable, say): the caller answers that
    // failure. Taking the visitor for signed out would end their session in the page.
    logger().error("Session read failed", errorFields(e));
    throw;
  }
  // Not reached after a throw, so a failed read is not remembered as signed out and a later call
  // tries again.
  locals[kSessionLocal] = session;
  return session;
}

std::optional<std::string> SessionService::current_role(const std::string& user_id) {
  return current_account(user_id).role;
}

// The lock is not held during the directory lookup, so a slow database does not block requests for
// other accounts. Two threads may therefore look up the same account at once, and the later one
// overwrites the entry. Age counts from before the lookup. Unknown accounts are cached too, with
// an empty role.
SessionService::CachedAccount SessionService::current_account(const std::string& user_id) {
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(roles_mutex_);
    auto it = roles_.find(user_id);
    if (it != roles_.end() && now - it->second.fetched < kRoleCacheTtl) return it->second;
  }
  CachedAccount cached{std::nullopt, 0, {}, now};
  if (auto account = users_->find_by_id(user_id)) {
    cached.role = account->role;
    cached.session_epoch = account->session_epoch;
    cached.ended_sessions = std::move(account->ended_sessions);
  }
  std::lock_guard lock(roles_mutex_);
  // A full cache is emptied whole instead of tracking which entry is oldest. The cost is one fresh
  // lookup for each account still in use.
  if (roles_.size() >= kRoleCacheMax) roles_.clear();
  roles_[user_id] = cached;
  return cached;
}

// The directory is changed before the cached account is dropped. The other way round, a request in
// between could cache the old state again. The empty session id in the announcement stands for all
// of the user's sessions.
void SessionService::end_sessions(const std::string& user_id) {
  users_->end_sessions(user_id);
  forget_account(user_id);
  announce({user_id, {}});
}

void SessionService::end_session(const Session& session) {
  if (session.id.empty()) return end_sessions(session.user.id);
  // Every token of this session (a copy re-issued elsewhere included) runs out within one lifetime.
  const std::int64_t until = now_ms() + users_->session_lifetime_seconds() * 1000;
  users_->end_session(session.user.id, session.id, until);
  forget_account(session.user.id);
  announce({session.user.id, session.id});
}

// This process sees the change at once; others within the cache's few seconds.
void SessionService::forget_account(const std::string& user_id) {
  std::lock_guard lock(roles_mutex_);
  roles_.erase(user_id);
}

void SessionService::on_sessions_ended(std::function<void(const SessionEnd&)> listener) {
  std::lock_guard lock(listeners_mutex_);
  listeners_.push_back(std::move(listener));
}

// Listeners run on a copy, outside the lock, so one of them may register another without deadlock.
// A listener that throws a standard exception is logged and the rest still run.
void SessionService::announce(const SessionEnd& ended) {
  std::vector<std::function<void(const SessionEnd&)>> listeners;
  {
    std::lock_guard lock(listeners_mutex_);
    listeners = listeners_;
  }
  for (auto& listener : listeners) {
    try {
      listener(ended);
    } catch (const std::exception& e) {
      logger().warn("Closing the connections of an ended session failed", {{"error", e.what()}});
    }
  }
}

std::string normalized_email(std::string_view email) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!email.empty() && is_space(email.front())) email.remove_prefix(1);
  while (!email.empty() && is_space(email.back())) email.remove_suffix(1);
  std::string out(email);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// An empty `session_id` starts a new session. Passing the present id renews the token within the
// same session, so ending that id also covers the renewed token. `jti` is fresh on each call. The
// role comes from the account, and the one in `user` serves just when no account is found. Returns
// the token and its expiry in milliseconds.
std::pair<std::string, std::int64_t> SessionService::issue(const SessionUser& user, const std::string& session_id) {
  const std::int64_t now_s = now_ms() / 1000;
  const std::int64_t exp = now_s + users_->session_lifetime_seconds();
  const auto account = current_account(user.id);
  boost::json::object claims{{"sub", user.id},
                             {"email", user.email},
                             {"picture", nullptr},
                             {"role", account.role.value_or(user.role)},
                             {"iat", now_s},
                             {"exp", exp},
                             {"jti", random_hex(16)},
                             {"sid", session_id.empty() ? random_hex(16) : session_id},
                             {"sep", account.session_epoch}};
  claims["name"] = user.name ? boost::json::value(*user.name) : boost::json::value(nullptr);
  return {codec_.encrypt(claims), exp * 1000};
}

// A token that fits one chunk goes under the plain name, a longer one under name.0, name.1 and so
// on. An expiry already past gives a Max-Age of 0, not a negative one.
void SessionService::set_session_cookie(http::Response& res, const http::RequestContext& ctx,
                                        const std::string& token, std::int64_t expires_ms) const {
  const bool secure = ctx.secure();
  const std::string name = cookie_names(secure).session;
  const std::int64_t max_age = std::max<std::int64_t>(0, (expires_ms - now_ms()) / 1000);
  auto chunks = split_cookie_value(token);
  if (chunks.size() == 1) {
    http::add_cookie(res, name + "=" + token + cookie_attributes(secure, max_age));
  } else {
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      http::add_cookie(res,
                       name + "." + std::to_string(i) + "=" + chunks[i] + cookie_attributes(secure, max_age));
    }
  }
  // Drop leftovers of an earlier token written in another shape.
  for (auto& [key, value] : ctx.cookies()) {
    // read_session_token takes the plain cookie first, so an old one left beside new chunks would
    // hide them.
    if (key == name && chunks.size() > 1) http::add_cookie(res, key + "=" + cookie_attributes(secure, 0));
    if (key.rfind(name + ".", 0) != 0) continue;
    std::string_view index_text = std::string_view(key).substr(name.size() + 1);
    std::size_t index = 0;
    auto [ptr, ec] = std::from_chars(index_text.data(), index_text.data() + index_text.size(), index);
    // If the browser sent chunks 0 to 2 and the new token has two, chunk 2 is deleted. Left in
    // place, it would be joined onto the new token and spoil it.
    if (chunks.size() == 1 || ec != std::errc{} || index >= chunks.size()) {
      http::add_cookie(res, key + "=" + cookie_attributes(secure, 0));
    }
  }
}

void SessionService::clear_session_cookie(http::Response& res, const http::RequestContext& ctx) const {
  const bool secure = ctx.secure();
  const std::string name = cookie_names(secure).session;
  http::add_cookie(res, name + "=" + cookie_attributes(secure, 0));
  // Chunks can be found just by what the browser sent, since their number is not stored anywhere.
  for (auto& [key, value] : ctx.cookies()) {
    if (key.rfind(name + ".", 0) == 0) http::add_cookie(res, key + "=" + cookie_attributes(secure, 0));
  }
}

// Mixing in the secret means that a matching hash cannot be computed from the token alone.
std::string SessionService::csrf_hash(const std::string& token) const {
  return sha256_hex(token + secret_);
}

// The cookie holds the token, a bar and the token's hash. A missing bar, an empty token or a wrong
// hash counts as no token, and the callers that need one then set a new cookie.
std::optional<std::string> SessionService::csrf_token_from_cookie(const http::RequestContext& ctx) const {
  auto raw = ctx.cookie(cookie_names(ctx.secure()).csrf);
  if (!raw) return std::nullopt;
  // Browsers may send the bar percent-encoded.
  std::string value = http::percent_decode(*raw, false);
  auto bar = value.find('|');
  if (bar == std::string::npos) return std::nullopt;
  std::string token = value.substr(0, bar);
  if (token.empty() || !constant_time_equal(value.substr(bar + 1), csrf_hash(token))) return std::nullopt;
  return token;
}

// Writes 64 hex digits, the encoded bar and the 64 digits of the hash. The caller gets the bare
// token, which the client must send back in its form.
std::string SessionService::set_new_csrf_cookie(http::Response& res, const http::RequestContext& ctx) const {
  std::string token = random_hex(32);
  const bool secure = ctx.secure();
  http::add_cookie(res, cookie_names(secure).csrf + "=" + token + "%7C" + csrf_hash(token) +
                            cookie_attributes(secure, std::nullopt));
  return token;
}

// The form must repeat the token from the cookie. Another site can make the browser send the
// cookie but cannot read it to fill in the form.
bool SessionService::csrf_matches(const http::RequestContext& ctx, const std::string& submitted) const {
  auto token = csrf_token_from_cookie(ctx);
  return token && !submitted.empty() && constant_time_equal(*token, submitted);
}

}  // namespace tavrel::auth
