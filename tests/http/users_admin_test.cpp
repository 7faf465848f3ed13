// Registration, the caller's own record and the administrators' account management, against the real
// server and store.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "api_world.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::object;
using boost::json::value;

namespace {

// Gathers the member names into a set, so a comparison ignores their order but fails on an extra
// name as well as on a missing one. That makes it a check that nothing private slipped into an
// answer. The value must hold an object.
std::set<std::string> keys_of(const value& v) {
  std::set<std::string> out;
  for (const auto& [k, _] : v.as_object()) out.insert(std::string(k));
  return out;
}

// What the administrators' list shows of an account; a student's also names its teacher and parents.
const std::set<std::string> kAdminFields{"id",        "email",     "name",           "role",
                                         "createdAt", "updatedAt", "lastLogin", "awaitingApproval"};
// The eight names of kAdminFields plus three that only students carry. A field added to every
// account has to go into both sets, because the list test picks one or the other by the entry's
// role.
const std::set<std::string> kAdminStudentFields{"id",        "email",     "name",         "role",
                                                "createdAt", "updatedAt", "lastLogin",    "awaitingApproval",
                                                "teacherId", "formerTeacherId", "parentIds"};

// Sends the body through an anonymous client, so these registrations don't depend on a session.
// The status isn't checked here; the caller has to look at it.
http::Response register_account(const value& body) {
  return ApiWorld::anonymous().post_json("/api/users", body);
}

// The tests' way of seeing which password is stored: no answer shows it, so they try it at the
// sign-in.
bool can_sign_in(const std::string& email, const std::string& password) {
  return ApiWorld::anonymous().sign_in(email, password);
}

// The status of the account's student profile read: 200 when it has one, 404 when not.
unsigned profile_status(const std::string& email, const std::string& password) {
  // The profile route reads the caller's own profile, so the sign-in has to come first on the same
  // client. A failed sign-in gives 0, which is no HTTP status, so it can't pass for the 404 of an
  // account without a profile.
  auto client = ApiWorld::anonymous();
  if (!client.sign_in(email, password)) return 0;
  return client.get("/api/students/profile").result_int();
}

}  // namespace

TEST(Registration, CreatesAStudentByDefaultAndAnswersOnlyThePublicFields) {
  const auto email = ApiWorld::unique_email("reg");
  // No role is sent, so the STUDENT expected below is the server's default.
  auto res = register_account(object{{"email", email}, {"name", "Ana Novak"}, {"password", "secret1"}});
  ASSERT_EQ(res.result_int(), 201u) << res.body();
  auto body = HttpClient::json(res);
  EXPECT_EQ(body.at("message"), "User created successfully");
  // The exact set also rules out a password or hash in the answer. The awaitingApproval flag,
  // which other tests read, stands beside "user" in the body and not inside it.
  EXPECT_EQ(keys_of(body.at("user")), (std::set<std::string>{"id", "email", "name", "role", "createdAt"}));
  EXPECT_EQ(body.at("user").at("role"), "STUDENT");
  EXPECT_EQ(as_text(body.at("user").at("email")), email);
  // A new student has the profile the dashboards read.
  EXPECT_EQ(profile_status(email, "secret1"), 200u);

  // The same address again: 409, and the first account keeps its password.
  res = register_account(object{{"email", email}, {"name", "Other"}, {"password", "another1"}});
  // The repeated request carries a different password on purpose: had it overwritten the account,
  // the sign-in with "secret1" below would fail.
  EXPECT_EQ(res.result_int(), 409u);
  EXPECT_EQ(error_of(res), "Email already in use");
  EXPECT_TRUE(can_sign_in(email, "secret1"));
}

TEST(Registration, FalseLikeRoleMeansStudentAndTeacherOrParentAreKept) {
  // null, "", false and 0 count as no role given. Other wrong values are refused:
  // ReportsEveryProblemWithItsField sends the number 3 and expects a problem at "role".
  for (value role : {value(nullptr), value(""), value(false), value(0)}) {
    auto res = register_account(object{
        {"email", ApiWorld::unique_email("role")}, {"name", "N"}, {"password", "secret1"}, {"role", role}});
    ASSERT_EQ(res.result_int(), 201u) << serialize(role) << res.body();
    EXPECT_EQ(HttpClient::json(res).at("user").at("role"), "STUDENT");
  }
  // The answer names the role asked for, even for a teacher whose account still has to be
  // approved.
  for (const char* role : {"TEACHER", "PARENT"}) {
    auto res = register_account(object{
        {"email", ApiWorld::unique_email("role")}, {"name", "N"}, {"password", "secret1"}, {"role", role}});
    ASSERT_EQ(res.result_int(), 201u) << res.body();
    EXPECT_EQ(HttpClient::json(res).at("user").at("role"), role);
  }
}

// The sign-in answer's URL for these credentials (the failure code is in its query).
std::string sign_in_url(const std::string& email, const std::string& password) {
  // One client both fetches the CSRF token and posts it. As an argument, the token is fetched
  // before the form is sent.
  auto client = ApiWorld::anonymous();
  auto res = client.post_form("/api/auth/callback/credentials", {{"email", email},
                                                                 {"password", password},
                                                                 {"csrfToken", client.csrf_token()},
                                                                 {"json", "true"}});
  // A refused sign-in is told from the URL in the JSON answer and not from the status, so the
  // callers search this text for the code.
  return as_text(HttpClient::json(res).at("url"));
}

// Students and parents register and sign in at once; a teacher account waits until an administrator
// approves it, and a rejected one is gone. Only the right password learns that an account waits.
TEST(Registration, ATeacherAccountSignsInOnlyAfterAnAdministratorApprovesIt) {
  auto admin = ApiWorld::account("ADMIN", "approver");
  // Registers a teacher, checks that the account is reported as waiting, and returns its address
  // and id. It uses EXPECT because the ASSERT macros return without a value and so don't compile
  // in a lambda that returns a pair.
  auto register_teacher = [](const std::string& hint) {
    const auto email = ApiWorld::unique_email(hint);
    auto res = register_account(object{{"email", email}, {"name", hint}, {"password", "secret1"}, {"role", "TEACHER"}});
    EXPECT_EQ(res.result_int(), 201u) << res.body();
    EXPECT_EQ(HttpClient::json(res).at("awaitingApproval"), true);
    return std::pair{email, as_text(HttpClient::json(res).at("user").at("id"))};
  };
  auto [email, id] = register_teacher("waiting");
  // Three views of the same waiting account: the sign-in fails, the right password gets the code
  // awaiting_approval, and a wrong one gets the plain credentials code, so a guesser isn't told
  // that the account exists and waits.
  EXPECT_FALSE(can_sign_in(email, "secret1"));
  EXPECT_NE(sign_in_url(email, "secret1").find("error=CredentialsSignin&code=awaiting_approval"), std::string::npos);
  EXPECT_NE(sign_in_url(email, "wrong-pw").find("code=credentials"), std::string::npos);

  // The administrators find waiting accounts in the ordinary list, marked by the flag. The entry
  // is looked up by id because the list holds other accounts too.
  auto listed = find_by(HttpClient::json(admin.http().get("/api/admin/users")), "id", id);
  EXPECT_EQ(listed.at("awaitingApproval"), true);
  // Waiting, the account can't be made any student's teacher.
  auto student = ApiWorld::account("STUDENT", "pupil");
  EXPECT_EQ(assign_teacher(admin.http(), student, id).result_int(), 400u);

  // Approval is for administrators, once.
  const std::string approve = "/api/admin/users/" + id + "/approve";
  // A student's attempt must be refused and also change nothing, hence the sign-in tried again
  // right after it and before the real approval.
  EXPECT_EQ(student.http().post_json(approve, object{}).result_int(), 403u);
  EXPECT_FALSE(can_sign_in(email, "secret1"));
  auto res = admin.http().post_json(approve, object{});
  ASSERT_EQ(res.result_int(), 200u) << res.body();
  EXPECT_EQ(HttpClient::json(res).at("awaitingApproval"), false);
  EXPECT_TRUE(can_sign_in(email, "secret1"));
  // Once approved, the account is no longer waiting, so a second approval finds nothing to approve
  // and answers 404, as does the rejection below.
  EXPECT_EQ(admin.http().post_json(approve, object{}).result_int(), 404u);
  // Rejecting is for waiting accounts only: an approved one stays.
  EXPECT_EQ(admin.http().post_json("/api/admin/users/" + id + "/reject", object{}).result_int(), 404u);
  EXPECT_TRUE(can_sign_in(email, "secret1"));

  // Needs a second teacher, since the first is approved by now and can't be rejected. Rejection
  // removes the account: it is missing from the list, where find_by then gives null, and its
  // password no longer signs in.
  auto [rejected_email, rejected_id] = register_teacher("rejected");
  EXPECT_EQ(admin.http().post_json("/api/admin/users/" + rejected_id + "/reject", object{}).result_int(), 200u);
  EXPECT_TRUE(find_by(HttpClient::json(admin.http().get("/api/admin/users")), "id", rejected_id).is_null());
  EXPECT_FALSE(can_sign_in(rejected_email, "secret1"));

  // Students and parents sign in at once; accounts the administrators make never wait.
  for (const char* role : {"STUDENT", "PARENT"}) {
    const auto other = ApiWorld::unique_email("free");
    ASSERT_EQ(register_account(object{{"email", other}, {"name", "N"}, {"password", "secret1"}, {"role", role}})
                  .result_int(),
              201u);
    EXPECT_TRUE(can_sign_in(other, "secret1")) << role;
  }
  const auto made = ApiWorld::unique_email("made");
  res = admin.http().post_json(
      "/api/admin/users", object{{"name", "Made"}, {"email", made}, {"role", "TEACHER"}, {"password", "pw1234"}});
  ASSERT_EQ(res.result_int(), 201u) << res.body();
  // The same role that waits after self-registration is usable at once when an administrator makes
  // the account. Here the answer is the account itself, so the flag is at the top level.
  EXPECT_EQ(HttpClient::json(res).at("awaitingApproval"), false);
  EXPECT_TRUE(can_sign_in(made, "pw1234"));
}

TEST(Registration, ReportsEveryProblemWithItsField) {
  // Each row pairs a body with the fields that must be complained about, all in one answer. "abc"
  // is too short with 3 characters, while a name of 201 and a password of 129 are too long. The
  // password with a zero byte is built with its length, 8, because a plain literal would end at
  // "abc"; at 8 characters it meets the minimum of 6, so the zero byte is what gets it refused.
  struct Case {
    value body;
    std::set<std::string> fields;  // the paths of the expected problems
  } cases[] = {
      {object{{"email", "not-an-email"}, {"name", "N"}, {"password", "abc"}}, {"email", "password"}},
      {object{
           {"email", ApiWorld::unique_email("x")}, {"name", "N"}, {"password", "secret1"}, {"role", "ADMIN"}},
       {"role"}},
      {object{}, {"email", "name", "password"}},
      {object{{"email", 42}, {"name", 7}, {"password", true}, {"role", 3}},
       {"email", "name", "password", "role"}},
      {object{
           {"email", "x@example.com"}, {"name", std::string(201, 'n')}, {"password", std::string(129, 'p')}},
       {"name", "password"}},
      {object{{"email", "' OR 1=1 --@example.com"}, {"name", "N"}, {"password", "secret1"}}, {"email"}},
      {object{{"email", "a@b"}, {"name", "N"}, {"password", std::string("abc\0defg", 8)}},
       {"email", "password"}},
  };
  // The problems are gathered into a set, so neither their order nor two problems with one field
  // matter. The comparison at the end fails both when a field is missed and when a good one is
  // blamed, as "email" would be in the row whose only fault is the role ADMIN.
  for (auto& c : cases) {
    auto res = register_account(c.body);
    ASSERT_EQ(res.result_int(), 400u) << serialize(c.body);
    auto body = HttpClient::json(res);
    EXPECT_EQ(body.at("error"), "Validation failed");
    std::set<std::string> fields;
    for (const auto& problem : body.at("details").as_array()) {
      // A problem's path is an array whose first element is the name of the field.
      fields.insert(std::string(problem.at("path").at(0).as_string()));
      EXPECT_FALSE(problem.at("message").as_string().empty());
    }
    EXPECT_EQ(fields, c.fields) << serialize(c.body);
  }
  // The loop above only checks that messages aren't empty; this request checks the wording of two
  // of them. The flags are or-ed together over the whole list, so the order is free, but both
  // messages must be in the same answer.
  auto res = register_account(object{{"email", "bad"}, {"name", "N"}, {"password", "abc"}});
  bool email_message = false, password_message = false;
  const auto body = HttpClient::json(res);
  for (const auto& problem : body.at("details").as_array()) {
    email_message |= problem.at("message") == "Invalid email format";
    password_message |= problem.at("message") == "Password must be at least 6 characters";
  }
  EXPECT_TRUE(email_message && password_message) << res.body();
}

TEST(Registration, AMalformedBodyIsAnsweredWithTheFailureAnswerAndStoresNothing) {
  // One text that isn't JSON and three that are valid JSON but not objects. They are sent with
  // request() as raw text, since post_json takes a JSON value and couldn't send the broken one.
  for (const char* text : {"{not json", "[1,2]", "\"text\"", "null"}) {
    auto res = ApiWorld::anonymous().request(http::Verb::post, "/api/users", text,
                                             {{"content-type", "application/json"}});
    EXPECT_EQ(res.result_int(), 500u) << text;
    EXPECT_EQ(error_of(res), "Internal server error");
  }
  // The log shows the submitted fields but never the password.
  const auto email = ApiWorld::unique_email("logged");
  register_account(object{{"email", email}, {"name", "N"}, {"password", "hidden-secret-value"}});
  auto log = ApiWorld::server().read_log("logs/combined.log");
  // The first two checks prove that the request was logged. Without them an empty or unread log
  // would satisfy the last one, which looks for the password's absence.
  EXPECT_NE(log.find("POST /api/users - Received data:"), std::string::npos);
  EXPECT_NE(log.find(email), std::string::npos);
  EXPECT_EQ(log.find("hidden-secret-value"), std::string::npos);
}

TEST(Registration, RacingRegistrationsOfOneAddressCreateOneAccountAndAnswer409) {
  const auto email = ApiWorld::unique_email("race");
  constexpr int kRacers = 4;
  // Sized before the threads start, so each thread writes only its own element and no lock is
  // needed. Growing the vector from the threads would be a data race.
  std::vector<unsigned> statuses(kRacers);
  std::vector<std::thread> racers;
  for (int i = 0; i < kRacers; ++i) {
    // The index is captured by value because the loop goes on changing it while the thread runs.
    // The rest is captured by reference, which holds because the threads are joined before those
    // variables go away.
    racers.emplace_back([&, i] {
      statuses[i] = register_account(
                        object{{"email", email}, {"name", "R"}, {"password", "secret" + std::to_string(i)}})
                        .result_int();
    });
  }
  // The statuses may be read only after every thread has ended.
  for (auto& t : racers) t.join();
  // Of four racers one gets 201 and three get 409. Both counts are needed: if the store's refusal
  // of a duplicate came out as a 500, the second count would fall short.
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201u), 1);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409u), kRacers - 1);
}

TEST(CurrentUser, AnswersTheOwnRecordWithoutThePassword) {
  auto anonymous = ApiWorld::anonymous();
  // Without a session this route answers 401, unlike the administrators' routes, which answer 403
  // to the same caller.
  auto res = anonymous.get("/api/users/me");
  EXPECT_EQ(res.result_int(), 401u);
  EXPECT_EQ(error_of(res), "Unauthorized - Please log in");

  auto student = ApiWorld::account("STUDENT", "me");
  res = student.http().get("/api/users/me");
  ASSERT_EQ(res.result_int(), 200u);
  auto me = HttpClient::json(res);
  // The own record differs from the administrators' view of a student: it has parentId and no
  // lastLogin, awaitingApproval, formerTeacherId or parentIds.
  EXPECT_EQ(keys_of(me), (std::set<std::string>{"id", "email", "name", "role", "createdAt", "updatedAt",
                                                "teacherId", "parentId"}));
  EXPECT_EQ(as_text(me.at("email")), student.email);
  // An unassigned teacher is sent as null, not left out, so the key set above stays the same with
  // and without one.
  EXPECT_TRUE(me.at("teacherId").is_null());
  // Searches the raw text, so a leak nested deeper or under another key is caught as well; "$2b$"
  // is how a bcrypt hash begins.
  EXPECT_EQ(res.body().find("password"), std::string::npos);
  EXPECT_EQ(res.body().find("$2b$"), std::string::npos);
}

// GoogleTest builds a new fixture for each test and runs SetUp before its body, so every test here
// starts by getting an administrator of its own. admin() returns the account's client by
// reference, so all calls of a test share one session.
class AdminUsers : public ::testing::Test {
 protected:
  void SetUp() override { admin_ = ApiWorld::account("ADMIN", "admin"); }
  HttpClient& admin() { return admin_.http(); }
  Account admin_;
};

TEST_F(AdminUsers, OnlyAStoredAdministratorIsLetIn) {
  auto teacher = ApiWorld::account("TEACHER", "teacher");
  auto anonymous = ApiWorld::anonymous();
  // The same four requests are made by a signed-in teacher and by a caller with no session. Had
  // one been let through, it would have made a new administrator, raised the teacher to ADMIN or
  // deleted the fixture's administrator. The braced list is built first, so all four are sent
  // before the first answer is checked.
  for (HttpClient* client : {&teacher.http(), &anonymous}) {
    for (auto res : {client->get("/api/admin/users"),
                     client->post_json("/api/admin/users", object{{"name", "X"},
                                                                  {"email", ApiWorld::unique_email("x")},
                                                                  {"role", "ADMIN"},
                                                                  {"password", "pw"}}),
                     client->post_json("/api/admin/users/" + teacher.id,
                                       object{{"name", "X"}, {"email", teacher.email}, {"role", "ADMIN"}},
                                       http::Verb::put),
                     client->request(http::Verb::delete_, "/api/admin/users/" + admin_.id)}) {
      // Missing session and wrong role get the same status and text.
      EXPECT_EQ(res.result_int(), 403u);
      EXPECT_EQ(error_of(res), "Unauthorized - Admin access required");
    }
  }
  // The teacher is still a teacher and the administrator still exists.
  EXPECT_EQ(HttpClient::json(teacher.http().get("/api/users/me")).at("role"), "TEACHER");
  // The fixture's administrator was the target of the DELETE requests, so a readable record shows
  // they had no effect.
  EXPECT_EQ(admin().get("/api/users/me").result_int(), 200u);
}

TEST_F(AdminUsers, ListsEveryAccountNewestFirstWithoutPasswords) {
  // The order of these two lines matters: the check at the end relies on this account being
  // created before the next one.
  auto older = ApiWorld::account("PARENT", "older");
  auto newer = ApiWorld::account("STUDENT", "newer");
  auto res = admin().get("/api/admin/users");
  ASSERT_EQ(res.result_int(), 200u);
  EXPECT_EQ(res.body().find("password"), std::string::npos);
  auto list = HttpClient::json(res).as_array();
  // The dates are compared as text, which follows time as long as they share one format with the
  // year first. "9999" sorts after any date of an earlier year, so the first entry passes; after
  // that each entry may be as old as the one before it or older. For example, 2024 after 2025
  // passes and 2025 after 2024 fails.
  std::string previous = "9999";
  // -1 means not found, which the two ASSERT_GE checks catch before the positions are compared.
  int older_at = -1, newer_at = -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(keys_of(list[i]), list[i].at("role") == "STUDENT" ? kAdminStudentFields : kAdminFields);
    std::string created(list[i].at("createdAt").as_string());
    EXPECT_LE(created, previous);
    previous = created;
    if (as_text(list[i].at("id")) == older.id) older_at = static_cast<int>(i);
    if (as_text(list[i].at("id")) == newer.id) newer_at = static_cast<int>(i);
  }
  ASSERT_GE(older_at, 0);
  ASSERT_GE(newer_at, 0);
  // Newest first means that the later account has the smaller index.
  EXPECT_LT(newer_at, older_at);
}

TEST_F(AdminUsers, CreatesAccountsThatCanSignIn) {
  const auto email = ApiWorld::unique_email("made");
  auto res = admin().post_json(
      "/api/admin/users",
      object{{"name", "Made"}, {"email", email}, {"role", "TEACHER"}, {"password", "pw1234"}});
  ASSERT_EQ(res.result_int(), 201u) << res.body();
  // A teacher's answer has exactly the eight general fields, without the three for students.
  EXPECT_EQ(keys_of(HttpClient::json(res)), kAdminFields);
  EXPECT_EQ(HttpClient::json(res).at("role"), "TEACHER");
  EXPECT_TRUE(can_sign_in(email, "pw1234"));
  EXPECT_EQ(profile_status(email, "pw1234"), 404u);  // only students get a profile
  const auto student_email = ApiWorld::unique_email("made-student");
  res = admin().post_json(
      "/api/admin/users",
      object{{"name", "Made"}, {"email", student_email}, {"role", "STUDENT"}, {"password", "pw1234"}});
  ASSERT_EQ(res.result_int(), 201u);
  EXPECT_EQ(profile_status(student_email, "pw1234"), 200u);

  // A null error means that the exact wording isn't fixed; the loop then only asks for some error
  // text. The first row relies on the teacher created above under the same address. An empty name
  // counts as missing, and a name that is a number is refused and not converted.
  struct Case {
    object body;
    unsigned status;
    const char* error;
  } cases[] = {
      {{{"name", "N"}, {"email", email}, {"role", "STUDENT"}, {"password", "pw1234"}},
       409,
       "User with this email already exists"},
      {{{"name", "N"}, {"email", ApiWorld::unique_email("m")}, {"role", "STUDENT"}},
       400,
       "Missing required fields: name, email, role, password"},
      {{{"name", ""}, {"email", ApiWorld::unique_email("m")}, {"role", "STUDENT"}, {"password", "pw"}},
       400,
       "Missing required fields: name, email, role, password"},
      {{{"name", "N"}, {"email", ApiWorld::unique_email("m")}, {"role", "ROOT"}, {"password", "pw"}},
       400,
       "Invalid role. Must be one of: ADMIN, TEACHER, STUDENT, PARENT"},
      {{{"name", "N"}, {"email", "'; DROP TABLE users; --"}, {"role", "STUDENT"}, {"password", "pw"}},
       400,
       "Invalid email format"},
      {{{"name", 12}, {"email", ApiWorld::unique_email("m")}, {"role", "STUDENT"}, {"password", "pw"}},
       400,
       nullptr},
      {{{"name", std::string(5000, 'n')},
        {"email", ApiWorld::unique_email("m")},
        {"role", "STUDENT"},
        {"password", "pw"}},
       400,
       nullptr},
  };
  for (auto& c : cases) {
    res = admin().post_json("/api/admin/users", c.body);
    EXPECT_EQ(res.result_int(), c.status) << serialize(c.body);
    if (c.error) {
      EXPECT_EQ(error_of(res), c.error);
    } else {
      EXPECT_FALSE(error_of(res).empty());
    }
  }
  // Nothing of the refused requests reached the store.
  auto list = HttpClient::json(admin().get("/api/admin/users"));
  // Only the rows with 400 are looked up. The address of the 409 row does exist, as it belongs to
  // the teacher created at the start, so its row would fail here.
  for (auto& c : cases) {
    if (c.status == 400 && c.body.at("email").is_string()) {
      EXPECT_TRUE(find_by(list, "email", std::string(c.body.at("email").as_string())).is_null());
    }
  }
}

TEST_F(AdminUsers, UpdatesFieldsAndPasswordOnlyWhenOneIsGiven) {
  auto user = ApiWorld::account("STUDENT", "edited");
  auto other = ApiWorld::account("STUDENT", "other");
  // PUT on this path replaces name, e-mail and role together, and leaving one out is a 400. The
  // password is the one optional field.
  const auto path = "/api/admin/users/" + user.id;

  // Its own unchanged e-mail passes; an empty password keeps the old one.
  auto res = admin().post_json(
      path, object{{"name", "Renamed"}, {"email", user.email}, {"role", "TEACHER"}, {"password", ""}},
      http::Verb::put);
  ASSERT_EQ(res.result_int(), 200u) << res.body();
  // The account began as a student, so the set without the student fields also shows that the
  // change of role took effect in the answer.
  EXPECT_EQ(keys_of(HttpClient::json(res)), kAdminFields);
  EXPECT_EQ(HttpClient::json(res).at("name"), "Renamed");
  EXPECT_EQ(HttpClient::json(res).at("role"), "TEACHER");
  EXPECT_TRUE(can_sign_in(user.email, kTestPassword));

  // This time address and password both change: the new pair must work and the old password must
  // stop working. The address and the role TEACHER set here are the state that the refused
  // requests below must leave alone.
  const auto new_email = ApiWorld::unique_email("moved");
  res = admin().post_json(
      path, object{{"name", "Renamed"}, {"email", new_email}, {"role", "TEACHER"}, {"password", "fresh-pw"}},
      http::Verb::put);
  ASSERT_EQ(res.result_int(), 200u);
  EXPECT_TRUE(can_sign_in(new_email, "fresh-pw"));
  EXPECT_FALSE(can_sign_in(new_email, kTestPassword));

  // Most rows ask for the role STUDENT and the name "N", so a request that was refused but partly
  // applied would show in the stored record. Role names are case-sensitive ("admin" is refused),
  // and the id with encoded quotes is treated like any unknown id.
  struct Case {
    std::string path;
    object body;
    unsigned status;
    const char* error;
  } cases[] = {
      {path,
       {{"name", "N"}, {"email", other.email}, {"role", "STUDENT"}},
       409,
       "Email already taken by another user"},
      {path, {{"name", "N"}, {"role", "STUDENT"}}, 400, "Missing required fields: name, email, role"},
      {path,
       {{"name", "N"}, {"email", new_email}, {"role", "admin"}},
       400,
       "Invalid role. Must be one of: ADMIN, TEACHER, STUDENT, PARENT"},
      {"/api/admin/users/no-such-user",
       {{"name", "N"}, {"email", new_email}, {"role", "STUDENT"}},
       404,
       "User not found"},
      {"/api/admin/users/%27%20OR%20%271%27%3D%271",
       {{"name", "N"}, {"email", new_email}, {"role", "STUDENT"}},
       404,
       "User not found"},
      {path, {{"name", "N"}, {"email", new_email}, {"role", "STUDENT"}, {"password", 123456}}, 400, nullptr},
  };
  for (auto& c : cases) {
    res = admin().post_json(c.path, c.body, http::Verb::put);
    EXPECT_EQ(res.result_int(), c.status) << serialize(c.body);
    // Where no text is given only the status counts; unlike the creation test, this loop doesn't
    // ask for a message.
    if (c.error) {
      EXPECT_EQ(error_of(res), c.error);
    }
  }
  // Read back from the list and not from an answer, so this is what the store holds after all the
  // refusals.
  auto stored = find_by(HttpClient::json(admin().get("/api/admin/users")), "id", user.id);
  EXPECT_EQ(as_text(stored.at("email")), new_email);
  EXPECT_EQ(stored.at("role"), "TEACHER");
}

TEST_F(AdminUsers, DeletesOthersButNotThemselves) {
  auto user = ApiWorld::account("STUDENT", "doomed");
  auto res = admin().request(http::Verb::delete_, "/api/admin/users/no-such-user");
  EXPECT_EQ(res.result_int(), 404u);
  EXPECT_EQ(error_of(res), "User not found");

  // The administrator's own id exists and would otherwise be a valid target, so it gets a 400 with
  // its own message and not the 404 of an unknown id.
  res = admin().request(http::Verb::delete_, "/api/admin/users/" + admin_.id);
  EXPECT_EQ(res.result_int(), 400u);
  EXPECT_EQ(error_of(res), "Cannot delete your own account");

  res = admin().request(http::Verb::delete_, "/api/admin/users/" + user.id);
  ASSERT_EQ(res.result_int(), 200u);
  EXPECT_EQ(HttpClient::json(res).at("message"), "User deleted successfully");
  // The deleted account's session ends with it (401 once the role cache of a few seconds has let go).
  const auto after = user.http().get("/api/users/me").result_int();
  EXPECT_TRUE(after == 401u || after == 404u) << after;
  // Repeating the deletion gives the same 404 as an id that never existed.
  EXPECT_EQ(admin().request(http::Verb::delete_, "/api/admin/users/" + user.id).result_int(), 404u);
}

TEST_F(AdminUsers, AnAccountThatOwnsCoursesOrGroupsGoesOnlyOnceTheyAreHandedOver) {
  auto teacher = ApiWorld::account("TEACHER", "leaving");
  auto heir = ApiWorld::account("TEACHER", "heir");
  auto student = ApiWorld::account("STUDENT", "pupil");
  // The teacher comes to own a course with an enrolled student and then a study group, so the
  // refusal below has to name both kinds.
  auto res = teacher.http().post_json("/api/courses", object{{"title", "Kemija"}});
  const std::string course_id = as_text(HttpClient::json(res).at("id"));
  // The student consents to the course: invited by the teacher, they accept.
  res = invite_and_accept(teacher.http(), student, course_id);
  ASSERT_EQ(res.result_int(), 200u) << res.body();
  res = teacher.http().post_json("/api/groups", object{{"name", "Krožek"}});
  const std::string group_id = as_text(HttpClient::json(res).at("id"));
  const std::string path = "/api/admin/users/" + teacher.id;

  // Tried before any hand-over: the deletion must be refused as a whole. The answer names what is
  // still owned in its text and also lists the courses with their ids.
  res = admin().request(http::Verb::delete_, path);
  ASSERT_EQ(res.result_int(), 409u) << res.body();
  EXPECT_EQ(error_of(res),
            "The account still owns the course \"Kemija\" and the study group \"Krožek\"; hand them over to another "
            "account first");
  EXPECT_EQ(as_text(HttpClient::json(res).at("courses").at(0).at("id")), course_id);
  // The refused deletion hasn't taken the course down with it; the student is still enrolled.
  EXPECT_EQ(HttpClient::json(student.http().get("/api/enrollments")).as_array().size(), 1u);

  // Refused hand-overs: by the owner, who is no administrator, without a receiver, to the same
  // account, and to an unknown one. They must run before the successful one, while the teacher
  // still owns everything.
  struct Case {
    HttpClient* caller;
    object body;
    unsigned status;
  } cases[] = {
      {&teacher.http(), {{"toUserId", heir.id}}, 403},
      {&admin(), {}, 400},
      {&admin(), {{"toUserId", teacher.id}}, 400},
      {&admin(), {{"toUserId", "no-such-user"}}, 404},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.caller->post_json(path + "/hand-over", c.body).result_int(), c.status) << serialize(c.body);
  }
  res = admin().post_json(path + "/hand-over", object{{"toUserId", heir.id}});
  ASSERT_EQ(res.result_int(), 200u) << res.body();
  // Here the groups are listed as plain ids, while the courses in the 409 answer above are objects
  // with an id.
  EXPECT_EQ(as_text(HttpClient::json(res).at("groups").at(0)), group_id);

  // The very request that got 409 now succeeds, since nothing is owned any more.
  ASSERT_EQ(admin().request(http::Verb::delete_, path).result_int(), 200u);
  // The students keep their course, now taught by the heir, who also runs the group and its canvas.
  auto enrollments = HttpClient::json(student.http().get("/api/enrollments"));
  ASSERT_EQ(enrollments.as_array().size(), 1u);
  EXPECT_EQ(as_text(enrollments.at(0).at("course").at("teacherId")), heir.id);
  EXPECT_EQ(heir.http().get("/api/course-members?courseId=" + course_id).result_int(), 200u);
  EXPECT_EQ(heir.http().get("/api/groups/canvases/" + group_id + "/elements").result_int(), 200u);
}

TEST_F(AdminUsers, ADemotedAdministratorLosesTheRightsAtOnce) {
  auto second = ApiWorld::account("ADMIN", "second");
  // Shows that the account had the rights to begin with, so the 403 at the end can only come from
  // the change of role.
  ASSERT_EQ(second.http().get("/api/admin/users").result_int(), 200u);
  // The unchanged e-mail is sent again because an update without it is refused.
  auto res = admin().post_json("/api/admin/users/" + second.id,
                               object{{"name", "Second"}, {"email", second.email}, {"role", "STUDENT"}},
                               http::Verb::put);
  ASSERT_EQ(res.result_int(), 200u);
  // The session still says ADMIN; the stored role decides (read through a cache of a few seconds).
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  // The pause of 3.5 seconds has to be longer than the role cache keeps an entry. If the cache is
  // made to last longer, the pause must grow too, or ADMIN may still be read here.
  EXPECT_EQ(second.http().get("/api/admin/users").result_int(), 403u);
}

TEST_F(AdminUsers, MalformedBodiesAnswer500WithoutBeingRecordedAsServerFaults) {
  // The id serves as a marker: it lets the search below tell this request's entry from those of
  // other faults. The answer is 500, not the 404 that an unknown id gets with a readable body.
  auto res = admin().request(http::Verb::put, "/api/admin/users/some-target", "{broken",
                             {{"content-type", "application/json"}});
  EXPECT_EQ(res.result_int(), 500u);
  EXPECT_EQ(error_of(res), "Internal server error");
  // The error recorder keeps unexpected server faults only; a broken body is the client's.
  const auto text = ApiWorld::server().read_log(".workflow/memory/local_errors.json");
  // With nothing recorded there is nothing to search, and empty text isn't valid JSON, so parsing
  // it would fail the test.
  if (text.empty()) return;
  auto recorded = boost::json::parse(text);
  for (const auto& entry : recorded.as_array()) {
    const auto& context = entry.at("context").as_object();
    // if_contains gives a null pointer when the entry has no such key, as with faults from
    // elsewhere, so the pointer is tested before it is read.
    const auto* target = context.if_contains("targetUserId");
    EXPECT_FALSE(target && *target == "some-target") << serialize(recorded);
  }
}

TEST(UserRoutes, OtherMethodsAnswer405WithoutABody) {
  auto client = ApiWorld::anonymous();
  // Each path is paired with a method it doesn't serve; /api/users, for one, takes registrations
  // by POST. The pairs are spelled out because the loop needs a list of one type, and std::pair
  // turns the literals of different lengths into const char*.
  for (auto [verb, path] :
       {std::pair{http::Verb::get, "/api/users"}, std::pair{http::Verb::delete_, "/api/users/me"},
        std::pair{http::Verb::patch, "/api/admin/users"},
        std::pair{http::Verb::get, "/api/admin/users/some-id"}}) {
    auto res = client.request(verb, path);
    // The caller isn't signed in, yet the administrators' paths answer 405 and not 403, so the
    // method decides before the access check does.
    EXPECT_EQ(res.result_int(), 405u) << path;
    EXPECT_TRUE(res.body().empty()) << path;
  }
}
