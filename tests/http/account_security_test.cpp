// Account safety against the real server: password guessing is limited per account and the bcrypt
// limit is enforced.
#include "api_test_helpers.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::object;

namespace {

class AccountSecurity : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new SeededServer();
  }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  static SeededServer& world() { return *world_; }
  static SeededServer* world_;
};

SeededServer* AccountSecurity::world_ = nullptr;

http::Response sign_in_answer(HttpClient& client, const std::string& email, const std::string& password) {
  auto token = client.csrf_token();
  return client.post_form("/api/auth/callback/credentials",
                          {{"email", email}, {"password", password}, {"csrfToken", token}, {"json", "true"}});
}

}  // namespace

TEST_F(AccountSecurity, RepeatedWrongPasswordsLockOnlyThatAccount) {
  world().server().create_user("guessed@example.com", "right-password", "STUDENT", "Guessed");
  world().server().create_user("bystander@example.com", "right-password", "STUDENT", "Bystander");
  HttpClient guesser(world().server().port());
  for (int i = 0; i < 10; ++i) {
    auto res = sign_in_answer(guesser, "guessed@example.com", "guess-" + std::to_string(i));
    ASSERT_EQ(status_of(res), 200u);
    ASSERT_NE(res.body().find("CredentialsSignin"), std::string::npos);
  }
  // Now even the right password is turned away, with its own reason.
  auto locked = sign_in_answer(guesser, "guessed@example.com", "right-password");
  EXPECT_EQ(status_of(locked), 429u);
  EXPECT_NE(locked.body().find("TooManyAttempts"), std::string::npos) << locked.body();
  HttpClient owner(world().server().port());
  EXPECT_FALSE(owner.sign_in("guessed@example.com", "right-password"));
  // Other accounts sign in as usual, from the same address too.
  EXPECT_TRUE(guesser.sign_in("bystander@example.com", "right-password"));
}

TEST_F(AccountSecurity, PasswordsBeyondBcryptsSeventyTwoBytesAreRefused) {
  auto anonymous = world().anonymous();
  const std::string base(72, 'p');
  auto res = anonymous.post_json(
      "/api/users",
      object{{"email", "long-pass@example.com"}, {"name", "Long"}, {"password", base + "-more"}});
  EXPECT_EQ(status_of(res), 400u) << res.body();
  EXPECT_NE(res.body().find("72 bytes"), std::string::npos) << res.body();
  // Multi-byte letters count by their bytes: 40 of "č" are 80 bytes.
  std::string accents;
  for (int i = 0; i < 40; ++i) accents += "\xc4\x8d";
  res = anonymous.post_json(
      "/api/users", object{{"email", "accent-pass@example.com"}, {"name", "Accent"}, {"password", accents}});
  EXPECT_EQ(status_of(res), 400u) << res.body();
  // Exactly 72 bytes is fine, and signs in with exactly that password only.
  res = anonymous.post_json(
      "/api/users", object{{"email", "exact-pass@example.com"}, {"name", "Exact"}, {"password", base}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  HttpClient client(world().server().port());
  EXPECT_TRUE(client.sign_in("exact-pass@example.com", base));
}
