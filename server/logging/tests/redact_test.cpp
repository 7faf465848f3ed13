/*
 * Tests redaction of nested fields and the two JSON writers, each by comparing a parsed input with
 * the full expected result.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "logging/json_text.hpp"
#include "logging/redact.hpp"

namespace {

TEST(Redaction, SecretNamedFieldsAreHiddenAtAnyDepth) {
  // The names cover the matching rules: mixed case, '-' and '_' inside a name, and a secret word
  // within a longer one. The nested list checks objects inside arrays, where "id" must come
  // through unchanged.
  const auto input = boost::json::parse(R"({
    "email": "ana@example.com", "password": "hunter2", "newPassword": "x",
    "Authorization": "Bearer abc", "set-cookie": "s=1", "csrf_token": "t", "SESSION_SECRET": "s",
    "apiKey": "k", "nested": {"accessToken": "t2", "list": [{"client_secret": "c", "id": 7}]}
  })");
  const auto output = tavrel::redactSecrets(input.as_object());
  const auto expected = boost::json::parse(R"({
    "email": "ana@example.com", "password": "[REDACTED]", "newPassword": "[REDACTED]",
    "Authorization": "[REDACTED]", "set-cookie": "[REDACTED]", "csrf_token": "[REDACTED]",
    "SESSION_SECRET": "[REDACTED]", "apiKey": "[REDACTED]",
    "nested": {"accessToken": "[REDACTED]", "list": [{"client_secret": "[REDACTED]", "id": 7}]}
  })");
  // Compares JSON values, so key order doesn't matter; the serialized text is shown on failure.
  EXPECT_EQ(boost::json::value(output), expected) << boost::json::serialize(output);
}

TEST(JsonText, PrettyFormUsesTwoSpaceIndentAndPlainNumbers) {
  // Covers the special cases: empty containers stay on one line, 3.0 is written as 3, and the
  // inner quote is escaped again.
  const auto value = boost::json::parse(R"([{"a": 1, "b": [], "c": {}, "d": [2.5, 3.0, "x\"y"]}])");
  EXPECT_EQ(tavrel::prettyJson(value),
            "[\n  {\n    \"a\": 1,\n    \"b\": [],\n    \"c\": {},\n    \"d\": [\n      2.5,\n      3,\n"
            "      \"x\\\"y\"\n    ]\n  }\n]");
  EXPECT_EQ(tavrel::compactJson(value), R"([{"a":1,"b":[],"c":{},"d":[2.5,3,"x\"y"]}])");
}

}  // namespace
