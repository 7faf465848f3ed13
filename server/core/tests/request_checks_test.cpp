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
    for (const char* line : c.forwarded) req.insert("X-Forwarded-For", line);
    EXPECT_EQ(client_address(req, "10.0.0.5", c.trust_proxy), c.expected)
        << (c.forwarded.empty() ? "" : c.forwarded.back()) << " trust=" << c.trust_proxy;
  }
}

TEST(RequestChecks, BadEscapes) {
  for (const char* bad : {"%", "/a?x=%4", "/a?x=%zz", "/%G1", "/a%2"}) EXPECT_TRUE(has_bad_escape(bad)) << bad;
  for (const char* good : {"/", "/a?x=%41", "/a%2F%2f", "/a?x=100%25"}) EXPECT_FALSE(has_bad_escape(good)) << good;
}
