/*
 * Pins down how the raw text of a request becomes values the server can compare: the client's
 * address, the target and the key an address is counted under. The functions are called directly,
 * with no server or socket, and the tests share no state, so their order does not matter. Failures
 * in the table and list tests print the input, which tells the row.
 */
#include "core/request_checks.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace tavrel::http;

TEST(RequestChecks, ClientAddressTrustsOnlyWhatTheProxyAppended) {
  struct Case {
    std::vector<const char*> forwarded;  // X-Forwarded-For lines as sent
    bool trust_proxy;
    const char* expected;
  } cases[] = {
      {{}, false, "10.0.0.5"},
      {{"203.0.113.9"}, false, "10.0.0.5"},  // no proxy trusted: the header is the client's word
      {{}, true, "10.0.0.5"},
      {{"203.0.113.9"}, true, "203.0.113.9"},
      {{"1.1.1.1, 203.0.113.9"}, true, "203.0.113.9"},  // entries on the left are the client's own
      {{"1.1.1.1,203.0.113.9 "}, true, "203.0.113.9"},
      {{"1.1.1.1", "203.0.113.9"}, true, "203.0.113.9"},  // several lines make one list
      {{"1.1.1.1, "}, true, "10.0.0.5"},                  // an empty last entry: the peer
  };
  for (const auto& c : cases) {
    Request req{Verb::get, "/", 11};
    // insert adds a line where set would replace the earlier one, so the row with two
    // X-Forwarded-For lines reaches client_address as two fields.
    for (const char* line : c.forwarded) req.insert("X-Forwarded-For", line);
    EXPECT_EQ(client_address(req, "10.0.0.5", c.trust_proxy), c.expected)
        << (c.forwarded.empty() ? "" : c.forwarded.back()) << " trust=" << c.trust_proxy;
  }
}

TEST(RequestChecks, BadEscapes) {
  // An escape is a % with two hex digits after it: %4 and %2 run out of text, while %zz and %G1
  // hold letters beyond F.
  for (const char* bad : {"%", "/a?x=%4", "/a?x=%zz", "/%G1", "/a%2"}) EXPECT_TRUE(has_bad_escape(bad)) << bad;
  for (const char* good : {"/", "/a?x=%41", "/a%2F%2f", "/a?x=100%25"}) EXPECT_FALSE(has_bad_escape(good)) << good;
}

TEST(RequestChecks, EveryPathHasOneSpelling) {
  // nullopt marks a target that is refused, such as one whose .. climbs above the root. Escaped
  // dots count as dots: in /api/%2E%2E/api/users/me they remove the first api. An escaped slash
  // stays escaped, with its hex digits in upper case, since decoding it would split one segment
  // into several. The query is kept as sent, even with // or .. in it.
  struct Case {
    const char* target;
    std::optional<std::string> expected;
  } cases[] = {
      {"/api/users/me", "/api/users/me"},
      {"//api/users/me", "/api/users/me"},
      {"/api//users///me", "/api/users/me"},
      {"/api/./users/me", "/api/users/me"},
      {"/api/x/../users/me?a=1", "/api/users/me?a=1"},
      {"/api/%2E%2E/api/users/me", "/api/users/me"},
      {"/%61pi/%75sers/me", "/api/users/me"},
      {"/api/uploads/..%2f..%2Fdata", "/api/uploads/..%2F..%2Fdata"},
      {"/socket.io/?EIO=4&transport=polling", "/socket.io/?EIO=4&transport=polling"},
      {"/a/b/..", "/a/"},
      {"/", "/"},
      {"//", "/"},
      {"/?q=//x/../y", "/?q=//x/../y"},
      {"HTTP://example.org//api/health", "/api/health"},
      {"http://example.org", "/"},
      {"*", "*"},
      {"/..", std::nullopt},
      {"/api/../../etc/passwd", std::nullopt},
      {"/api/%2e%2E/%2E%2e/x", std::nullopt},
      {"/api/%zz", std::nullopt},
      {"/api/%4", std::nullopt},
      {"api/users", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(canonical_target(c.target), c.expected) << c.target;
}

TEST(RequestChecks, IPv6AddressesCountByTheirNetwork) {
  EXPECT_EQ(address_key("203.0.113.9"), "203.0.113.9");
  // The first four groups of 16 bits make the 64-bit network, so addresses that differ only after
  // them share one key.
  EXPECT_EQ(address_key("2001:db8:1:2:aaaa::1"), "2001:db8:1:2::/64");
  EXPECT_EQ(address_key("2001:db8:1:2:ffff:eeee:dddd:cccc"), "2001:db8:1:2::/64");
  EXPECT_NE(address_key("2001:db8:1:3::1"), address_key("2001:db8:1:2::1"));
  // An IPv4 address written in IPv6 form gets the same key as its plain form.
  EXPECT_EQ(address_key("::ffff:198.51.100.7"), "198.51.100.7");
  EXPECT_EQ(address_key("unknown"), "unknown");
}
