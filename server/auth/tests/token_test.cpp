/*
 * Checks the session token codec, password hashing and the key-derivation helpers through their
 * public functions. The codec cases make a token, then show that a changed character, another
 * secret or malformed text comes back as nullopt. The password cases read the bcrypt cost from the
 * prefix of the hash. That cost is process-wide state, so a test that changes it has to put it
 * back.
 */
#include <gtest/gtest.h>

#include "auth/crypto.hpp"
#include "auth/password.hpp"
#include "auth/token.hpp"

using namespace tavrel::auth;

TEST(TokenCodec, RoundTripAndRefusesTamperedOrForeignTokens) {
  TokenCodec codec("a-test-secret-that-is-long-enough-0123456789");
  boost::json::object claims{{"sub", "u1"}, {"role", "STUDENT"}, {"exp", 123}};
  std::string token = codec.encrypt(claims);
  // Five parts need four dots, even though the encrypted-key part is empty with alg "dir".
  EXPECT_EQ(std::count(token.begin(), token.end(), '.'), 4);
  auto back = codec.decrypt(token);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->at("sub").as_string(), "u1");

  std::string tampered = token;
  // The replacement differs whatever stood there: an 'A' becomes 'B', anything else becomes 'A'.
  tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(codec.decrypt(tampered));
  EXPECT_FALSE(TokenCodec("another-secret-entirely-0123456789abcdef").decrypt(token));
  for (std::string garbage :
       std::vector<std::string>{"", "....", "a.b.c.d.e", "not a token", std::string(70000, 'x'),
                                // The JWE library aborts the process on these: they never reach it.
                                "tavrel.session-token=ey.bbb.c.d", "abcde.abcde.abcde.abcde.abcde"}) {
    EXPECT_FALSE(codec.decrypt(garbage)) << garbage.substr(0, 20);
  }
}

TEST(TokenCodec, SealedTextsOpenOnlyUnderTheSameKeyAndUnaltered) {
  TokenCodec codec("a-test-secret-that-is-long-enough-0123456789");
  const std::string key = "sk-live-0123456789abcdef";
  auto sealed = codec.seal_text(key);
  EXPECT_EQ(sealed.find(key), std::string::npos);
  EXPECT_NE(sealed, codec.seal_text(key)) << "each seal is fresh";
  EXPECT_EQ(codec.open_text(sealed), key);
  EXPECT_EQ(codec.open_text(codec.seal_text("")), "");

  EXPECT_EQ(TokenCodec("another-secret-entirely-0123456789abcdef").open_text(sealed), std::nullopt);
  auto altered = sealed;
  // This spot is inside the authentication tag. The very last character would be a poor choice:
  // some of its bits are unused in base64url, so a change there need not alter the decoded bytes.
  altered[altered.size() - 5] = altered[altered.size() - 5] == 'A' ? 'B' : 'A';
  EXPECT_EQ(codec.open_text(altered), std::nullopt);
  // A token that is not a sealed text (no "value" text in it) opens to nothing.
  EXPECT_EQ(codec.open_text(codec.encrypt({{"value", 5}})), std::nullopt);
  for (const char* junk : {"", "v1:00", "plain text"}) EXPECT_EQ(codec.open_text(junk), std::nullopt) << junk;
}

TEST(Password, BcryptHashesAndVerifies) {
  std::string hash = hash_password("correct horse", 4);  // low cost keeps the test quick
  EXPECT_EQ(hash.rfind("$2b$04$", 0), 0u);
  EXPECT_TRUE(verify_password("correct horse", hash));
  EXPECT_FALSE(verify_password("Correct horse", hash));
  EXPECT_FALSE(verify_password("correct horse", "plain-text"));
  EXPECT_FALSE(verify_password("", hash));
  EXPECT_EQ(hash_password("x").rfind("$2b$12$", 0), 0u);
}

TEST(Password, ConfiguredCostAppliesToNewHashesOnly) {
  // Made at the default cost. A bcrypt hash carries its own cost, so it still verifies after the
  // setting changes.
  const std::string made_before = hash_password("correct horse");
  configure_password_cost(5);
  const std::string made_after = hash_password("correct horse");
  // Without this, later hashes in the same process would be made at cost 5.
  configure_password_cost(kBcryptCost);
  EXPECT_EQ(made_after.rfind("$2b$05$", 0), 0u);
  EXPECT_TRUE(verify_password("correct horse", made_before));
  EXPECT_TRUE(verify_password("correct horse", made_after));
  // Bcrypt takes costs from 4 to 31; 3 and 32 sit just outside.
  for (int bad : {0, 3, 32}) EXPECT_THROW(configure_password_cost(bad), std::invalid_argument) << bad;
}

TEST(Crypto, HkdfIsDeterministicAndKeyed) {
  auto a = hkdf_sha256("secret", "", "info", 64);
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a, hkdf_sha256("secret", "", "info", 64));
  EXPECT_NE(a, hkdf_sha256("secret2", "", "info", 64));
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(random_hex(32).size(), 64u);
}
