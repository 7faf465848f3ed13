// The session and CSRF cookies of a request. Input starting with 'C' is sealed as session claims first,
// so the claims reading is reached too (random bytes never open a sealed token); anything else is the
// Cookie header itself.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/json.hpp>

#include "auth/session.hpp"
#include "auth/token.hpp"

using namespace tavrel;

namespace {

constexpr const char* kSecret = "fuzzing-session-secret-0123456789abcdef";

// Every id names an account, so that decoded claims go all the way to the session.
class AnyUser : public auth::UserDirectory {
 public:
  std::optional<auth::UserAccount> find_by_email(const std::string& email) override { return account(email); }
  std::optional<auth::UserAccount> find_by_id(const std::string& id) override { return account(id); }
  void end_sessions(const std::string&) override {}

 private:
  static auth::UserAccount account(const std::string& id) { return {id, "user@example.org", "User", "STUDENT", {}, 0}; }
};

http::RequestContext request_with_cookies(const std::string& cookies) {
  http::Request request{http::Verb::get, "/api/users/me", 11};
  request.set(http::Field::cookie, cookies);
  return http::RequestContext(std::move(request), "127.0.0.1", false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auth::SessionService sessions(kSecret, std::make_shared<AnyUser>());
  static auth::TokenCodec codec(kSecret);
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto names = auth::SessionService::cookie_names(false);
  std::string cookies;
  if (!input.empty() && input[0] == 'C') {
    boost::system::error_code ec;
    auto claims = boost::json::parse(std::string_view(input).substr(1), ec);
    if (ec || !claims.is_object()) return 0;
    cookies = names.session + "=" + codec.encrypt(claims.as_object());
  } else {
    cookies = input;
  }
  auto ctx = request_with_cookies(cookies);
  sessions.auth(ctx);
  sessions.csrf_token_from_cookie(ctx);
  sessions.csrf_matches(ctx, "token");
  codec.open_text(input);
  return 0;
}
