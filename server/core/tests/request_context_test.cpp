/*
 * Checks how a RequestContext splits a target into path and query, and how forms, cookies and
 * malformed input are decoded.
 */
#include "core/request_context.hpp"

#include <gtest/gtest.h>

using namespace tavrel::http;

TEST(RequestContext, QueryAndFormDecoding) {
  Request req{Verb::post, "/api/x?period=7d&name=a+b%21&empty", 11};
  req.set(Field::content_type, "application/x-www-form-urlencoded");
  req.body() = "email=a%40b.c&password=p%26w+d&csrfToken=t";
  RequestContext ctx(std::move(req), "1.2.3.4", false);
  EXPECT_EQ(ctx.path(), "/api/x");
  EXPECT_EQ(ctx.query("period"), "7d");
  // A + becomes a space and %21 an exclamation mark; a name without = counts as present but empty.
  EXPECT_EQ(ctx.query("name"), "a b!");
  EXPECT_EQ(ctx.query("empty"), "");
  EXPECT_FALSE(ctx.query("missing"));
  auto form = ctx.form_fields();
  EXPECT_EQ(form["email"], "a@b.c");
  EXPECT_EQ(form["password"], "p&w d");
}

TEST(RequestContext, CookiesAndBadInput) {
  // Three of the six pieces survive: =bad has no name, c has no =, and the second a loses to the
  // first.
  auto cookies = parse_cookie_header("a=1; b=\"two\"; =bad; c; a=ignored;  d = 4 ");
  EXPECT_EQ(cookies.size(), 3u);
  EXPECT_EQ(cookies["a"], "1");
  EXPECT_EQ(cookies["b"], "two");
  EXPECT_EQ(cookies["d"], "4");
  EXPECT_EQ(percent_decode("%zz%4", false), "%zz%4");
  EXPECT_EQ(percent_decode("%41%", false), "A%");

  Request req{Verb::post, "/", 11};
  req.body() = "{not json";
  RequestContext ctx(std::move(req), "", false);
  EXPECT_FALSE(ctx.json_body());
}
