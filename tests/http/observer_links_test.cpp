// Observer links against the real server: who may hand one out, the creator's list and revocation,
// and the read-only view that only an intact, unexpired, unrevoked link to that very student opens,
// without a session and without its token reaching the logs.
#include <chrono>

#include "api_test_helpers.hpp"
#include "model/observer_link.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::object;

namespace {

struct Issued {
  std::string id;
  std::string studentId;
  std::string token;
  std::string link;
};

// The listed link with this id; null when the list doesn't hold it.
boost::json::value link_in(const boost::json::value& list, const std::string& id) {
  for (const auto& item : list.as_array())
    if (item.at("id").as_string() == id) return item;
  return nullptr;
}

class ObserverLinks : public SeededSuite {
 protected:
  // A teacher made responsible for one student (who is also in their course), a parent linked to that
  // student, and bystanders.
  static void SetUpTestSuite() {
    SeededSuite::SetUpTestSuite();
    auto& store = world().store();
    for (auto [name, role] : {std::pair{"kid", "STUDENT"}, {"other-kid", "STUDENT"}, {"mum", "PARENT"},
                              {"other-parent", "PARENT"}, {"teacher", "TEACHER"}, {"other-teacher", "TEACHER"},
                              {"admin", "ADMIN"}}) {
      world().as(name, role);
    }
    auto course = store.course().create({.title = "Algebra", .teacherId = world().id_of("teacher")});
    store.courseEnrollment().create({.courseId = course.id, .studentId = world().id_of("kid")});
    store.parentLink().create({.parentId = world().id_of("mum"), .studentId = world().id_of("kid")});
    assign("kid", "teacher");
    // Teaching a student's course is no relationship that allows links.
    auto taught = store.course().create({.title = "Kemija", .teacherId = world().id_of("other-teacher")});
    store.courseEnrollment().create({.courseId = taught.id, .studentId = world().id_of("kid")});
  }

  static void assign(const std::string& student, const std::optional<std::string>& teacher) {
    auto row = world().store().user().find(world().id_of(student));
    row->teacherId = teacher ? std::optional(world().id_of(*teacher)) : std::nullopt;
    world().store().user().update(*row);
  }

  static http::Response create(const std::string& who, const std::string& student_id) {
    return world().as(who).post_json("/api/parent/observer/create", object{{"studentId", student_id}});
  }

  static Issued issue(const std::string& who, const std::string& student = "kid") {
    auto res = create(who, world().id_of(student));
    EXPECT_EQ(status_of(res), 201u) << res.body();
    auto body = body_of(res);
    return {text_of(body, "id"), text_of(body, "studentId"), text_of(body, "token"), text_of(body, "link")};
  }

  static http::Response view(const std::string& student_id, const std::string& token) {
    return world().anonymous().post_json("/api/parent/observer/view",
                                         object{{"studentId", student_id}, {"token", token}});
  }

  static boost::json::value list(const std::string& who) {
    auto res = world().as(who).get("/api/teacher/observer-links");
    EXPECT_EQ(status_of(res), 200u) << res.body();
    return body_of(res);
  }
};

TEST_F(ObserverLinks, ACreatedLinkOpensTheProgressReadOnlyUntilItsCreatorRevokesIt) {
  const auto kid = world().id_of("kid");
  auto issued = issue("teacher");
  EXPECT_EQ(issued.token.size(), 64u);  // 256 random bits as hex
  EXPECT_NE(issued.link.find("/parent/observer?studentId=" + kid + "&token=" + issued.token), std::string::npos);

  // The creator sees it again, token and expiry included, a few days ahead.
  auto listed = link_in(list("teacher"), issued.id);
  ASSERT_TRUE(listed.is_object());
  EXPECT_EQ(text_of(listed, "token"), issued.token);
  EXPECT_EQ(text_of(listed, "studentName"), "kid");
  EXPECT_TRUE(link_in(list("other-teacher"), issued.id).is_null());

  // The store keeps neither the token nor anything it could be read from without the server's key.
  auto row = model::observerLinks(world().store().database()).find(issued.id);
  ASSERT_TRUE(row);
  EXPECT_NE(row->tokenHash, issued.token);
  EXPECT_EQ(row->sealedToken.find(issued.token), std::string::npos);
  const auto lifetime = row->expiresAt - row->createdAt;
  EXPECT_GE(lifetime, std::chrono::hours(24));
  EXPECT_LE(lifetime, std::chrono::hours(24 * 7));

  // A signed-out visitor reads the summary; no session cookie is handed out, no e-mail shown.
  auto seen = view(kid, issued.token);
  ASSERT_EQ(status_of(seen), 200u) << seen.body();
  EXPECT_EQ(text_of(body_of(seen), "name"), "kid");
  EXPECT_FALSE(body_of(seen).as_object().contains("email"));
  EXPECT_EQ(seen.find(http::Field::set_cookie), seen.end());
  EXPECT_EQ(seen["Cache-Control"], "no-store");

  // Only its creator may revoke it.
  for (const char* who : {"other-teacher", "mum"}) {
    auto res = world().as(who).request(http::Verb::delete_, "/api/teacher/observer-links/" + issued.id);
    EXPECT_EQ(status_of(res), 404u) << who;
  }
  EXPECT_EQ(status_of(view(kid, issued.token)), 200u);
  auto revoked = world().as("teacher").request(http::Verb::delete_, "/api/teacher/observer-links/" + issued.id);
  EXPECT_EQ(status_of(revoked), 200u) << revoked.body();
  EXPECT_TRUE(link_in(list("teacher"), issued.id).is_null());
  EXPECT_EQ(status_of(view(kid, issued.token)), 403u);
}

TEST_F(ObserverLinks, OnlyTheChildsParentsTeachersAndAdministratorsMayCreateOne) {
  const auto kid = world().id_of("kid");
  const struct {
    const char* who;
    unsigned status;
  } cases[] = {{"mum", 201}, {"other-parent", 403}, {"teacher", 201}, {"other-teacher", 403},
               {"kid", 403}, {"other-kid", 403},    {"admin", 201}};
  for (const auto& c : cases) {
    auto res = create(c.who, kid);
    EXPECT_EQ(status_of(res), c.status) << c.who << ": " << res.body();
  }
  auto anonymous = world().anonymous().post_json("/api/parent/observer/create", object{{"studentId", kid}});
  EXPECT_EQ(status_of(anonymous), 401u);
  EXPECT_EQ(status_of(create("admin", world().id_of("teacher"))), 404u);  // not a student
  EXPECT_EQ(status_of(create("mum", "")), 400u);
  EXPECT_EQ(status_of(world().as("kid").get("/api/teacher/observer-links")), 403u);
  EXPECT_EQ(status_of(world().anonymous().get("/api/teacher/observer-links")), 401u);
}

TEST_F(ObserverLinks, EveryBadLinkIsRefusedAlikeAndNoTokenReachesTheLogs) {
  const auto kid = world().id_of("kid");
  auto good = issue("mum");
  auto expired = issue("mum");
  model::observerLinks(world().store().database())
      .update_fields(expired.id, {model::set(&model::ObserverLink::expiresAt,
                                             model::now() - std::chrono::minutes(1))});
  std::string tampered = good.token;
  tampered.back() = tampered.back() == '0' ? '1' : '0';

  const struct {
    const char* what;
    std::string studentId;
    std::string token;
  } refused[] = {{"expired", kid, expired.token},
                 {"tampered", kid, tampered},
                 {"another student's id", world().id_of("other-kid"), good.token},
                 {"cut short", kid, good.token.substr(0, 32)},
                 {"no token", kid, ""},
                 {"no student", "", good.token}};
  for (const auto& r : refused) {
    auto res = view(r.studentId, r.token);
    EXPECT_EQ(status_of(res), 403u) << r.what;
    EXPECT_EQ(error_text(res), "This observer link is invalid or has expired") << r.what;
  }
  EXPECT_EQ(status_of(view(kid, good.token)), 200u);
  EXPECT_TRUE(link_in(list("mum"), expired.id).is_null());  // expired links are not listed

  // The page itself, with the token in its address: never referred onwards, never logged.
  auto page = world().anonymous().get("/parent/observer?studentId=" + kid + "&token=" + good.token);
  EXPECT_EQ(page["Referrer-Policy"], "no-referrer");
  const auto log = world().server().read_log("logs/combined.log");
  EXPECT_NE(log.find("/parent/observer"), std::string::npos);
  for (const auto& token : {good.token, expired.token, tampered}) EXPECT_EQ(log.find(token), std::string::npos);
}

// A link lives as long as the relationship that let its creator make it: checked whenever it is used,
// and ended when an administrator ends the relationship.
TEST_F(ObserverLinks, ALinkDiesWithTheRelationshipThatAllowedIt) {
  world().as("pupil", "STUDENT");
  world().as("dad", "PARENT");
  assign("pupil", "teacher");
  world().store().parentLink().create({.parentId = world().id_of("dad"), .studentId = world().id_of("pupil")});
  const auto pupil = world().id_of("pupil");
  auto by_teacher = issue("teacher", "pupil");
  auto by_parent = issue("dad", "pupil");
  ASSERT_EQ(status_of(view(pupil, by_teacher.token)), 200u);

  // The store changed behind the server's back: the check at use refuses the teacher's link.
  assign("pupil", std::nullopt);
  EXPECT_EQ(status_of(view(pupil, by_teacher.token)), 403u);
  EXPECT_EQ(status_of(view(pupil, by_parent.token)), 200u);
  assign("pupil", "teacher");

  // An administrator gives the student another teacher and unlinks the parent: both links end for good.
  const auto pupil_row = world().store().user().find(pupil);
  auto admin_form = object{{"name", "pupil"},
                           {"email", pupil_row->email},
                           {"role", "STUDENT"},
                           {"teacherId", world().id_of("other-teacher")},
                           {"parentIds", boost::json::array{}}};
  auto res = world().as("admin").post_json("/api/admin/users/" + pupil, admin_form, http::Verb::put);
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(status_of(view(pupil, by_teacher.token)), 403u);
  EXPECT_EQ(status_of(view(pupil, by_parent.token)), 403u);
  EXPECT_TRUE(link_in(list("dad"), by_parent.id).is_null());
  EXPECT_TRUE(link_in(list("teacher"), by_teacher.id).is_null());
  // Given back, the teacher's old link stays dead; the teacher who lets the student go ends theirs too.
  assign("pupil", "teacher");
  EXPECT_EQ(status_of(view(pupil, by_teacher.token)), 403u);
  auto fresh = issue("teacher", "pupil");
  EXPECT_EQ(status_of(world().as("teacher").request(http::Verb::delete_, "/api/students/" + pupil)), 200u);
  EXPECT_EQ(status_of(view(pupil, fresh.token)), 403u);
}

}  // namespace
