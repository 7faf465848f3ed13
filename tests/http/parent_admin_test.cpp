// The parent portal's data, the administration figures and settings, the account rules of the
// administrators' dialogs, list search and server notifications, against the real server and store.
#include <chrono>
#include <cstdlib>
#include <set>

#include "api_test_helpers.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::object;
using boost::json::value;

namespace {

// Fixture of the tests below. Its helpers are static and work on the world() of the suite, so the
// tests tell their data apart by using account names of their own.
class ParentAdmin : public SeededSuite {
 protected:
  static HttpClient& admin() { return world().as("admin", "ADMIN"); }

  // Links the student to the parents through the administrators' dialog.
  static void link(const std::string& student, const std::vector<std::string>& parents) {
    // Both the student and the parents must already have accounts, because the ids are looked up
    // by name.
    boost::json::array ids;
    for (auto& p : parents) ids.emplace_back(world().id_of(p));
    auto student_id = world().id_of(student);
    // The request carries the name and email as well as the links, so the stored values are sent
    // back unchanged.
    auto row = world().store().user().find(student_id);
    auto res = admin().post_json("/api/admin/users/" + student_id,
                                 object{{"name", *row->name}, {"email", row->email}, {"role", "STUDENT"},
                                        {"parentIds", ids}},
                                 http::Verb::put);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(status_of(res), 200u) << res.body();
  }
};

// Collects one string field of each item. The result is a set, so the order of the list does not
// matter and repeated values fall together; an item without the field, or with a value that is not
// a string, makes the call throw.
std::set<std::string> names_in(const value& list, const char* field = "name") {
  std::set<std::string> out;
  for (auto& item : list.as_array()) out.insert(std::string(item.at(field).as_string()));
  return out;
}

}  // namespace

TEST_F(ParentAdmin, ParentsSeeTheFiguresOfTheirOwnChildrenOnly) {
  auto& store = world().store();
  world().as("kid", "STUDENT");
  world().as("other-kid", "STUDENT");
  world().as("mum", "PARENT");
  world().as("dad", "PARENT");
  world().as("stranger", "PARENT");
  // The links overlap on purpose: mum has one child, dad has two and the stranger none, so a list
  // that ignored the caller would be wrong for at least two of them.
  link("kid", {"mum", "dad"});
  link("other-kid", {"dad"});

  // Two enrolled courses, one completed; two graded tests this week (80 and 60 per cent).
  const auto kid = world().id_of("kid");
  // Called for its effect alone: the administrator's account has to exist before id_of("admin")
  // names it as the teacher.
  admin();
  model::Course algebra{.title = "Algebra", .teacherId = world().id_of("admin")};
  model::Course physics{.title = "Physics", .teacherId = world().id_of("admin")};
  algebra = store.course().create(algebra);
  physics = store.course().create(physics);
  store.courseEnrollment().create({.courseId = algebra.id, .studentId = kid});
  store.courseEnrollment().create({.courseId = physics.id, .studentId = kid});
  // One completed course out of two enrolled gives the overall figure of 50 expected below.
  store.progress().create({.userId = kid, .courseId = algebra.id, .completed = true});
  model::FakeTest test{.topic = "Fractions", .userId = kid};
  test = store.fakeTest().create(test);
  // A stored score counts correct answers (4 of 5, 3 of 5); the per cent comes from the graded review.
  const auto review = [](int right, int wrong) {
    // review(4, 1) builds five graded items of which the first four are correct, that is 80 per
    // cent; review(3, 2) gives 60.
    boost::json::array items;
    for (int i = 0; i < right + wrong; ++i) items.push_back(object{{"isCorrect", i < right}, {"graded", true}});
    return boost::json::serialize(items);
  };
  store.fakeTestResult().create({.testId = test.id, .userId = kid, .score = 4, .grade = "4", .review = review(4, 1)});
  store.fakeTestResult().create({.testId = test.id, .userId = kid, .score = 3, .grade = "3", .review = review(3, 2)});
  // A test with nothing graded, and a result older than 30 days, count for neither figure.
  store.fakeTestResult().create({.testId = test.id, .userId = kid, .score = 0, .grade = "",
                                 .review = R"([{"isCorrect":null,"graded":false}])"});
  // 24 * 40 hours is 40 days. Were this result counted, there would be three results instead of
  // two, and the average would fall from 70 to about 47.
  store.fakeTestResult().create({.testId = test.id, .userId = kid, .score = 0, .grade = "1", .review = review(0, 5),
                                 .createdAt = model::now() - std::chrono::hours(24 * 40)});

  auto res = world().as("mum").get("/api/parent/students");
  ASSERT_EQ(status_of(res), 200u) << res.body();
  auto list = body_of(res).as_array();
  // Mum is linked to one student, so other-kid must be missing here although dad shares kid with
  // her.
  ASSERT_EQ(list.size(), 1u);
  const auto& child = list.front();
  EXPECT_EQ(text_of(child, "id"), kid);
  // Overall is 1 of 2 courses, and quizzes is the mean of 80 and 60. Two results remain for
  // assignments once the ungraded and the old one are left out. Comparing whole objects also fails
  // on an additional field.
  EXPECT_EQ(child.at("progress"), (value(object{{"overall", 50}, {"courses", 2}, {"assignments", 2},
                                                {"quizzes", 70}})));
  EXPECT_FALSE(child.at("recentActivities").as_array().empty());
  EXPECT_TRUE(child.at("lastActive").is_string());

  // Several parents per student; each parent sees exactly their own children.
  EXPECT_EQ(names_in(body_of(world().as("dad").get("/api/parent/students")), "id"),
            (std::set<std::string>{kid, world().id_of("other-kid")}));
  EXPECT_EQ(body_of(world().as("stranger").get("/api/parent/students")).as_array().size(), 0u);

  // Only parents: other roles 403, no session 401.
  struct Case {
    HttpClient* client;
    unsigned status;
  } cases[] = {{&world().as("kid"), 403}, {&admin(), 403}, {&world().as("teach", "TEACHER"), 403}};
  // The three clients are signed in, so the refusal rests on their role; the client without a
  // session is checked separately because its status differs.
  for (auto& c : cases) EXPECT_EQ(status_of(c.client->get("/api/parent/students")), c.status);
  EXPECT_EQ(status_of(world().anonymous().get("/api/parent/students")), 401u);

  // Linking to an account that is not a parent is refused and changes nothing.
  auto row = store.user().find(kid);
  res = admin().post_json("/api/admin/users/" + kid,
                          object{{"name", *row->name}, {"email", row->email}, {"role", "STUDENT"},
                                 {"parentIds", boost::json::array{world().id_of("teach")}}},
                          http::Verb::put);
  EXPECT_EQ(status_of(res), 400u);
  // Mum still sees her child, so the refused request did not clear the earlier links before
  // failing.
  EXPECT_EQ(body_of(world().as("mum").get("/api/parent/students")).as_array().size(), 1u);

  // In the parents' list an item that is not an id is refused; a parent named twice is linked once.
  const auto relink = [&](boost::json::array ids) {
    // Unlike link(), this returns the response unchecked, because some of the lists passed to it
    // are meant to be refused.
    return admin().post_json("/api/admin/users/" + kid,
                             object{{"name", *row->name}, {"email", row->email}, {"role", "STUDENT"},
                                    {"parentIds", std::move(ids)}},
                             http::Verb::put);
  };
  // The first id is valid, so the number 42 alone must make the whole list fail.
  EXPECT_EQ(status_of(relink({world().id_of("mum"), 42})), 400u);
  res = relink({world().id_of("mum"), world().id_of("mum")});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  // The list replaces the earlier links instead of adding to them: dad was linked to kid until now
  // and is not named here.
  EXPECT_EQ(body_of(res).at("parentIds"), value(boost::json::array{world().id_of("mum")}));
  // Dad drops from two children to one and keeps only other-kid.
  EXPECT_EQ(body_of(world().as("dad").get("/api/parent/students")).as_array().size(), 1u);
}

TEST_F(ParentAdmin, StatisticsAndSettingsAreForAdministratorsOnly) {
  // Here a caller without a session gets the same 403 as a signed-in one without the role, unlike
  // the parent portal, which answers 401.
  for (const char* path : {"/api/admin/stats", "/api/admin/settings", "/api/admin/status"}) {
    EXPECT_EQ(status_of(world().as("plain").get(path)), 403u) << path;
    EXPECT_EQ(status_of(world().anonymous().get(path)), 403u) << path;
    EXPECT_EQ(status_of(admin().get(path)), 200u) << path;
  }
  // Writing is checked apart from reading, with a body whose value has the right type, so that the
  // role is the reason for the refusal.
  EXPECT_EQ(status_of(world().as("plain").post_json("/api/admin/settings", object{{"selfRegistration", false}},
                                                    http::Verb::put)),
            403u);

  // Real counts: a new parent shows up in the figures at once.
  auto before = body_of(admin().get("/api/admin/stats"));
  // The name has to be new to the world: an existing account would not raise the counts.
  world().as("counted-parent", "PARENT");
  auto after = body_of(admin().get("/api/admin/stats"));
  EXPECT_EQ(after.at("users").at("byRole").at("PARENT").as_int64(),
            before.at("users").at("byRole").at("PARENT").as_int64() + 1);
  EXPECT_EQ(after.at("users").at("total").as_int64(), before.at("users").at("total").as_int64() + 1);
  EXPECT_GT(after.at("storeBytes").as_int64(), 0);
  EXPECT_TRUE(after.at("lastBackup").is_null());
  // Signing in was recorded, so the administrator counts as active.
  EXPECT_GE(after.at("users").at("activeLast30Days").as_int64(), 1);
}

TEST_F(ParentAdmin, SettingsAreStoredAppliedAndSecretsNeverComeBack) {
  const std::string secret = "a-very-secret-value-of-forty-characters!";
  auto res = admin().post_json("/api/admin/settings",
                               object{{"selfRegistration", false}, {"smtpPassword", secret}, {"sessionTimeout", 2}},
                               http::Verb::put);
  ASSERT_EQ(status_of(res), 200u) << res.body();
  // The whole body is searched, so the value is caught under whichever key it might be echoed.
  EXPECT_EQ(res.body().find(secret), std::string::npos);
  std::set<std::string> saved;
  const auto answer = body_of(res);
  for (auto& name : answer.at("saved").as_array()) saved.insert(std::string(name.as_string()));
  // The answer must name the three settings sent and no others; a set is used because their order
  // is of no interest.
  EXPECT_EQ(saved, (std::set<std::string>{"selfRegistration", "smtpPassword", "sessionTimeout"}));
  auto settings = body_of(admin().get("/api/admin/settings"));
  EXPECT_EQ(settings.at("selfRegistration"), false);
  EXPECT_EQ(settings.at("sessionTimeout"), 2);
  EXPECT_EQ(settings.at("smtpPassword"), "");
  // A separate flag tells the dialog that a password is stored, without handing out its value.
  EXPECT_EQ(settings.at("smtpPasswordSet"), true);
  // The store these tests run on: SQLite, or PostgreSQL in the dialect stage.
  const char* pg_url = std::getenv("TAVREL_TEST_PG_URL");
  // An empty variable counts as unset and so means SQLite.
  EXPECT_EQ(settings.at("databaseType"), pg_url && *pg_url ? "postgresql" : "sqlite");

  // Self-registration off: the public registration refuses.
  res = world().anonymous().post_json("/api/users", object{{"email", "new-user@example.com"},
                                                          {"name", "New"},
                                                          {"password", "secret1"}});
  EXPECT_EQ(status_of(res), 403u);
  // The status alone would not show whether an account was created before the refusal, so the
  // store is asked as well.
  EXPECT_FALSE(world().store().user().find_by_email("new-user@example.com"));

  // The session lifetime is honoured by new sessions: two hours from now.
  world().as("timed");
  auto session = body_of(world().as("timed").get("/api/auth/session"));
  const auto expires = model::parse_iso8601(std::string(session.at("expires").as_string()));
  ASSERT_TRUE(expires);
  // With a sessionTimeout of 2 the remaining time must lie above 110 and at most at 120 minutes.
  // The upper bound holds because time has passed since sign-in; the lower one leaves ten minutes
  // for a slow run.
  EXPECT_LE(*expires - model::now(), std::chrono::hours(2));
  EXPECT_GT(*expires - model::now(), std::chrono::minutes(110));

  // Bad or unknown values are refused and nothing of the request is stored.
  struct Case {
    object body;
  } bad[] = {{{{"sessionTimeout", 0}}},
             {{{"smtpPort", "587"}}},
             {{{"selfRegistration", true}, {"smtpHost", "bad host"}}},
             {{{"jwtSecret", "short"}}},
             {{{"databaseUrl", "postgresql://x"}}},
             {{{"noSuchSetting", 1}}}};
  // Most bodies hold a single bad value. The one with "bad host" also carries a valid
  // selfRegistration of true, which must be dropped together with the bad part.
  for (auto& c : bad) {
    res = admin().post_json("/api/admin/settings", c.body, http::Verb::put);
    EXPECT_EQ(status_of(res), 400u) << boost::json::serialize(c.body);
  }
  // Still false from the first request of this test; true would mean that the valid half of a
  // refused request had been stored.
  EXPECT_EQ(body_of(admin().get("/api/admin/settings")).at("selfRegistration"), false);

  // Cloud AI models: off with the default quota until an administrator turns them on; the AI
  // policy reads the same stored values.
  EXPECT_EQ(settings.at("cloudModelsEnabled"), false);
  EXPECT_EQ(settings.at("cloudDailyQuota"), 20);
  // The first body has the right type but a value out of range; the second has text where a
  // boolean belongs.
  for (const auto& body : {object{{"cloudDailyQuota", -1}}, object{{"cloudModelsEnabled", "yes"}}}) {
    EXPECT_EQ(status_of(admin().post_json("/api/admin/settings", body, http::Verb::put)), 400u)
        << boost::json::serialize(body);
  }
  res = admin().post_json("/api/admin/settings", object{{"cloudModelsEnabled", true}, {"cloudDailyQuota", 5}},
                          http::Verb::put);
  ASSERT_EQ(status_of(res), 200u) << res.body();
  settings = body_of(admin().get("/api/admin/settings"));
  EXPECT_EQ(settings.at("cloudModelsEnabled"), true);
  EXPECT_EQ(settings.at("cloudDailyQuota"), 5);
  // Read from the store directly, past the settings route. The keys there carry the prefix "ai."
  // and the values are text, so true is kept as "true" and 5 as "5".
  EXPECT_EQ(model::platform_setting(world().store().database(), "ai.cloudModelsEnabled"), "true");
  EXPECT_EQ(model::platform_setting(world().store().database(), "ai.cloudDailyQuota"), "5");

  // Turns registration on again and sets the lifetime to 720 hours, which is 30 days.
  res = admin().post_json("/api/admin/settings", object{{"selfRegistration", true}, {"sessionTimeout", 720}},
                          http::Verb::put);
  ASSERT_EQ(status_of(res), 200u);
  // The same request that got 403 above now succeeds, so the setting takes effect without
  // restarting the server.
  res = world().anonymous().post_json("/api/users", object{{"email", "new-user@example.com"},
                                                          {"name", "New"},
                                                          {"password", "secret1"}});
  EXPECT_EQ(status_of(res), 201u) << res.body();
  EXPECT_TRUE(world().store().user().find_by_email("new-user@example.com"));
}

TEST_F(ParentAdmin, AccountDialogRules) {
  // Addresses are trimmed and lower-cased, and validated like registration.
  auto res = admin().post_json("/api/admin/users", object{{"name", "  Eva  "},
                                                         {"email", " Eva.Novak@Example.COM "},
                                                         {"role", "PARENT"},
                                                         {"password", "secret1"}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  EXPECT_EQ(body_of(res).at("email"), "eva.novak@example.com");
  EXPECT_EQ(body_of(res).at("name"), "Eva");
  // Creating an account in the dialog is not a sign-in, so there is no last login yet.
  EXPECT_TRUE(body_of(res).at("lastLogin").is_null());
  EXPECT_TRUE(world().store().user().find_by_email("eva.novak@example.com").has_value());
  // Sign-in reads the typed address as the dialog stored it: trimmed and lower-cased; the password
  // still has to match.
  HttpClient stranger(world().server().port());
  EXPECT_FALSE(stranger.sign_in("eva.novak@example.com", "secret2"));
  HttpClient eva(world().server().port());
  // The typed address differs from the stored one by a leading blank and by capitals, and must
  // still find the account.
  EXPECT_TRUE(eva.sign_in(" Eva.Novak@example.com", "secret1"));
  auto eva_session = body_of(eva.get("/api/auth/session"));
  ASSERT_TRUE(eva_session.is_object());
  EXPECT_EQ(eva_session.at("user").at("email"), "eva.novak@example.com");
  EXPECT_EQ(eva_session.at("user").at("role"), "PARENT");

  struct Case {
    object body;
    // The exact message is compared, which shows that the request failed for the intended reason
    // and not merely with some 400.
    std::string error;
  } refused[] = {
      {{{"name", "X"}, {"email", "not-an-address"}, {"role", "STUDENT"}, {"password", "secret1"}},
       "Invalid email format"},
      {{{"name", "X"}, {"email", "x1@example.com"}, {"role", "STUDENT"}, {"password", "abc"}},
       "Password must be at least 6 characters"},
      {{{"name", "   "}, {"email", "x2@example.com"}, {"role", "STUDENT"}, {"password", "secret1"}},
       "Missing required fields: name, email, role, password"},
  };
  // Each body breaks a single rule: the form of the address, a password of three characters, or a
  // name of blanks, which counts as missing once trimmed.
  for (auto& c : refused) {
    res = admin().post_json("/api/admin/users", c.body);
    EXPECT_EQ(status_of(res), 400u) << boost::json::serialize(c.body);
    EXPECT_EQ(error_text(res), c.error);
  }

  // An administrator can't take away their own ADMIN role; demoting another administrator works.
  const auto me = world().id_of("admin");
  // The stored name and email go back unchanged, so the role is the only thing the request would
  // alter.
  auto mine = world().store().user().find(me);
  res = admin().post_json("/api/admin/users/" + me,
                          object{{"name", *mine->name}, {"email", mine->email}, {"role", "TEACHER"}},
                          http::Verb::put);
  EXPECT_EQ(status_of(res), 400u);
  // The row is fetched again, because mine is the copy taken before the request.
  EXPECT_EQ(world().store().user().find(me)->role, "ADMIN");
  // A second administrator is needed to show that the refusal concerns one's own account and not
  // the demotion as such.
  world().as("second-admin", "ADMIN");
  auto second = world().store().user().find(world().id_of("second-admin"));
  res = admin().post_json("/api/admin/users/" + second->id,
                          object{{"name", *second->name}, {"email", second->email}, {"role", "TEACHER"}},
                          http::Verb::put);
  EXPECT_EQ(status_of(res), 200u) << res.body();

  // Deleting a user takes what refers to them along: a parent's links, a student's notifications.
  world().as("gone-kid");
  world().as("gone-parent", "PARENT");
  link("gone-kid", {"gone-parent"});
  const auto kid = world().id_of("gone-kid");
  // Written straight into the store, so that the deleted account has a row of this kind whatever
  // the server itself may have sent.
  world().store().notification().create({.userId = kid, .title = "t", .message = "m"});
  res = admin().request(http::Verb::delete_, "/api/admin/users/" + kid);
  ASSERT_EQ(status_of(res), 200u) << res.body();
  // All links are counted against those of other students. Equal numbers mean that none refers to
  // the deleted student, however many links other tests left behind.
  EXPECT_EQ(world().store().parentLink().count(), world().store().parentLink().count(
      model::Query<model::ParentLink>(model::ne(&model::ParentLink::studentId, kid))));
  EXPECT_EQ(world().store().notification().count(
                model::Query<model::Notification>(model::eq(&model::Notification::userId, kid))),
            0);
}

TEST_F(ParentAdmin, SearchFiltersListsWithinTheCallersRights) {
  auto& store = world().store();
  auto& learner = world().as("searcher");
  const auto uid = world().id_of("searcher");
  // Makes sure the administrator's account exists before its id is used as the teacher of the
  // courses.
  admin();
  const auto teacher = world().id_of("admin");
  // The two titles differ only in their last character. If "%" acted as a wildcard, a search for
  // "100%" would find "1000" too.
  store.course().create({.title = "Linear Calculus 100%", .teacherId = teacher});
  store.course().create({.title = "Linear Calculus 1000", .teacherId = teacher});
  // The title does not contain the word, so this course can be found only through its description,
  // which also has it in capitals.
  store.course().create({.title = "Biology", .description = "cells and CALCULUS of life", .teacherId = teacher});
  store.material().create({.title = "Calculus notes", .content = "x", .studentId = uid});
  // This title matches the search too, so only the owner keeps it out of the learner's result.
  store.material().create({.title = "Someone else's calculus", .content = "x", .studentId = teacher});

  auto titles = [&](const std::string& path, const char* field) {
    // The lambda searches as the learner, who owns one of the two materials.
    auto res = learner.get(path);
    EXPECT_EQ(status_of(res), 200u) << path << res.body();
    return names_in(body_of(res), field);
  };
  // Case is ignored; description counts too.
  EXPECT_EQ(titles("/api/courses?search=CALCULUS", "title"),
            (std::set<std::string>{"Linear Calculus 100%", "Linear Calculus 1000", "Biology"}));
  // "%" and "_" are matched as themselves, not as wildcards.
  EXPECT_EQ(titles("/api/courses?search=100%25", "title"), (std::set<std::string>{"Linear Calculus 100%"}));
  // With "_" as a wildcard for one character, "Calc_lus" would match "Calculus"; as plain text it
  // matches nothing.
  EXPECT_TRUE(titles("/api/courses?search=Calc_lus", "title").empty());
  // Materials: only the caller's own.
  EXPECT_EQ(titles("/api/materials?search=calculus", "title"), (std::set<std::string>{"Calculus notes"}));
  // Groups: only those the caller belongs to.
  EXPECT_TRUE(titles("/api/groups?search=calculus", "name").empty());
  // A search text of 201 characters is refused as a bad request, not cut short.
  EXPECT_EQ(status_of(learner.get("/api/courses?search=" + std::string(201, 'a'))), 400u);
}

TEST_F(ParentAdmin, NotificationsAreTheirOwnersOnly) {
  auto& store = world().store();
  auto& ana = world().as("notified");
  auto& bob = world().as("nosy");
  // Created in the store and not through a route, so the test knows its id and that it starts
  // unread.
  auto row = store.notification().create(
      {.userId = world().id_of("notified"), .title = "Nov nudge", .message = "Le tako naprej!"});
  auto list = body_of(ana.get("/api/notifications"));
  // Exactly one entry is expected, so creating the account must not leave a notice of its own.
  ASSERT_EQ(list.as_array().size(), 1u);
  EXPECT_EQ(list.at(0).at("read"), false);
  EXPECT_TRUE(body_of(bob.get("/api/notifications")).as_array().empty());

  // Someone else's notification is not found for them, whatever they try.
  EXPECT_EQ(status_of(bob.post_json("/api/notifications/" + row.id + "/read", object{})), 404u);
  EXPECT_EQ(status_of(bob.request(http::Verb::delete_, "/api/notifications/" + row.id)), 404u);
  // Clearing the list succeeds for bob because it concerns his own, empty list; ana's entry must
  // survive it.
  EXPECT_EQ(status_of(bob.request(http::Verb::delete_, "/api/notifications")), 200u);
  EXPECT_EQ(body_of(ana.get("/api/notifications")).as_array().size(), 1u);

  EXPECT_EQ(status_of(ana.post_json("/api/notifications/" + row.id + "/read", object{})), 200u);
  // Reading a notification marks it but keeps it in the list; only the delete that follows empties
  // it.
  EXPECT_EQ(body_of(ana.get("/api/notifications")).at(0).at("read"), true);
  EXPECT_EQ(status_of(ana.request(http::Verb::delete_, "/api/notifications")), 200u);
  EXPECT_TRUE(body_of(ana.get("/api/notifications")).as_array().empty());
  EXPECT_EQ(status_of(world().anonymous().get("/api/notifications")), 401u);

  // A teacher inviting the student sends them a notice that names no course; accepting, a second one.
  auto& teacher = world().as("enroller", "TEACHER");
  auto course = body_of(teacher.post_json("/api/courses", object{{"title", "Kemija"}}));
  auto student = world().store().user().find(world().id_of("notified"));
  // The status 202 shows that the student is invited and not yet enrolled; she has to accept
  // first.
  auto res = teacher.post_json("/api/course-members",
                               object{{"courseId", course.at("id")}, {"email", student->email}});
  ASSERT_EQ(status_of(res), 202u) << res.body();
  list = body_of(ana.get("/api/notifications"));
  // Ana emptied her list above, so the single entry is the invitation's notice.
  ASSERT_EQ(list.as_array().size(), 1u);
  EXPECT_EQ(list.at(0).at("title"), "Povabilo v tečaj");
  // The whole list is turned into text, so the course name is caught in any field, not just in
  // title or message.
  EXPECT_EQ(boost::json::serialize(list).find("Kemija"), std::string::npos);
  // res still holds the teacher's answer while the path is built from it, which gives the
  // invitation's id; only then is it overwritten.
  res = ana.post_json("/api/course-invitations/" + text_of(body_of(res), "id") + "/accept", object{});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  list = body_of(ana.get("/api/notifications"));
  ASSERT_EQ(list.as_array().size(), 2u);
  // The newest notice comes first: the one about joining was made second and stands at index 0. It
  // may name the course, since the student is now a member.
  EXPECT_EQ(list.at(0).at("message"), "Uspešno ste se vpisali v tečaj \"Kemija\".");
}
