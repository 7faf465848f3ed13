/*
 * Registers small handlers on a Router, dispatches made-up requests and tells from the returned
 * body or status what answered. dispatch gives an empty result when no route fits the path, and a
 * 405 when the path fits but the method does not. Each test builds its own Router, so no routes
 * carry over.
 */
#include "core/router.hpp"

#include <gtest/gtest.h>

using namespace tavrel::http;

namespace {

RequestContext make(Verb verb, std::string target) {
  Request req{verb, target, 11};
  return RequestContext(std::move(req), "127.0.0.1", false);
}

Response text(std::string body) {
  return text_response(200, std::move(body), "text/plain");
}

}  // namespace

TEST(Router, MatchesLiteralAndParamSegmentsMostSpecificFirst) {
  Router router;
  // {id} is registered before me, yet /api/users/me must reach the literal route: the choice may
  // not rest on registration order.
  router.route("/api/users/{id}").get([](RequestContext& c) { return text("id:" + c.param("id")); });
  router.route("/api/users/me").get([](RequestContext&) { return text("me"); });
  router.route("/api/groups/{groupId}/invites").get([](RequestContext& c) {
    return text(c.param("groupId"));
  });

  struct Case {
    std::string target, body;
  } cases[] = {
      {"/api/users/me", "me"},          {"/api/users/abc", "id:abc"},      {"/api/users/a%20b?x=1", "id:a b"},
      {"/api/groups/g1/invites", "g1"}, {"/api/groups/g1/invites/", "g1"},
  };
  for (auto& c : cases) {
    auto ctx = make(Verb::get, c.target);
    auto res = router.dispatch(ctx);
    // ASSERT ends the test on an empty result, which the next line would otherwise dereference.
    ASSERT_TRUE(res) << c.target;
    EXPECT_EQ(res->body(), c.body) << c.target;
  }
  // A parameter takes exactly one segment, so {id} does not match a/b.
  auto none = make(Verb::get, "/api/users/a/b");
  EXPECT_FALSE(router.dispatch(none));
}

TEST(Router, MethodNotAllowedStyles) {
  Router router;
  router.route("/api/health").get([](RequestContext&) { return text("ok"); });
  router.route("/api/course-forum").method_not_allowed(MethodNotAllowed::kSlovenian).get([](RequestContext&) {
    return text("ok");
  });

  auto plain = make(Verb::delete_, "/api/health");
  auto res = router.dispatch(plain);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->result_int(), 405u);
  EXPECT_TRUE(res->body().empty());

  auto sl = make(Verb::put, "/api/course-forum");
  res = router.dispatch(sl);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->result_int(), 405u);
  EXPECT_EQ(res->body(), R"({"error":"Metoda ni dovoljena."})");

  // Only GET is registered; HEAD is answered through it instead of with a 405.
  auto head = make(Verb::head, "/api/health");
  res = router.dispatch(head);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->result_int(), 200u);
}
