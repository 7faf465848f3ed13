// Stored study groups against the real server: members chosen by their teacher, group roles and the
// ranks that decide who may act on whom, the owner nobody removes, invitation codes (expiry, member
// limit, attempts per user), messages for members only, goals set by managers and moved by assignees,
// and deleting a group with everything under it.
#include "api_test_helpers.hpp"
#include "model/group_records.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::array;
using boost::json::object;

namespace {

class StudyGroups : public SeededSuite {
 protected:
  // A teacher whose course holds the students the tests put into groups, each of them assigned to that
  // teacher as an administrator does; a classmate who is enrolled but assigned to nobody; an outsider.
  static void SetUpTestSuite() {
    SeededSuite::SetUpTestSuite();
    world().as("teacher", "TEACHER");
    world().as("other-teacher", "TEACHER");
    auto course = world().store().course().create({.title = "Biologija", .teacherId = world().id_of("teacher")});
    for (auto name : {"ana", "bor", "cene", "dora", "eva", "fran"}) {
      world().as(name);
      world().store().courseEnrollment().create({.courseId = course.id, .studentId = world().id_of(name)});
      if (std::string_view(name) == "fran") continue;
      auto row = world().store().user().find(world().id_of(name));
      row->teacherId = world().id_of("teacher");
      world().store().user().update(*row);
    }
    world().as("outsider");
  }

  // A new group of the teacher with the named students as members.
  static std::string group_with(std::initializer_list<const char*> names, object extra = {}) {
    array ids;
    for (auto name : names) ids.push_back(boost::json::string(world().id_of(name)));
    extra["name"] = "Skupina";
    extra["memberIds"] = ids;
    auto res = world().as("teacher").post_json("/api/groups", extra);
    EXPECT_EQ(status_of(res), 201u) << res.body();
    return text_of(body_of(res), "id");
  }

  static http::Response set_role(const std::string& actor, const std::string& group, const std::string& target,
                                 const std::string& role) {
    return world().as(actor).post_json("/api/groups/" + group + "/members/" + world().id_of(target),
                                       object{{"role", role}}, http::Verb::put);
  }

  static http::Response remove(const std::string& actor, const std::string& group, const std::string& target) {
    return world().as(actor).request(http::Verb::delete_, "/api/groups/" + group + "/members/" + world().id_of(target));
  }

  // The group as `who` lists it; null when it is not in their list.
  static boost::json::value listed(const std::string& who, const std::string& group) {
    return find_group(body_of(world().as(who).get("/api/groups")), group);
  }

  static boost::json::value find_group(const boost::json::value& list, const std::string& group) {
    for (const auto& g : list.as_array())
      if (g.at("id") == group.c_str()) return g;
    return nullptr;
  }

  // member name -> role, as the group answer embeds them.
  static std::map<std::string, std::string> roles(const boost::json::value& group) {
    std::map<std::string, std::string> out;
    for (const auto& m : group.at("members").as_array()) {
      out[std::string(m.at("student").at("name").as_string())] = std::string(m.at("role").as_string());
    }
    return out;
  }
};

TEST_F(StudyGroups, ChosenMembersSeeTheGroupWithMembersEmbedded) {
  const auto group = group_with({"ana", "bor"}, object{{"subject", "Biologija"}, {"maxMembers", 10}});
  auto seen = listed("ana", group);
  ASSERT_TRUE(seen.is_object()) << "a chosen member lists the group";
  EXPECT_EQ(roles(seen), (std::map<std::string, std::string>{{"teacher", "owner"}, {"ana", "member"}, {"bor", "member"}}));
  EXPECT_EQ(seen.at("_count").at("members"), 3);
  EXPECT_EQ(seen.at("_count").at("messages"), 0);
  EXPECT_TRUE(seen.at("assignments").as_array().empty());
  EXPECT_EQ(seen.at("subject"), "Biologija");
  EXPECT_EQ(seen.at("members").as_array().front().at("student").at("email").as_string().empty(), false);
  EXPECT_TRUE(listed("cene", group).is_null());

  // Only teachers choose members, and only among students they manage.
  auto& ana = world().as("ana");
  EXPECT_EQ(status_of(ana.post_json("/api/groups", object{{"name", "X"}, {"memberIds", array{world().id_of("bor").c_str()}}})), 403u);
  EXPECT_EQ(status_of(world().as("other-teacher").post_json(
                "/api/groups", object{{"name", "X"}, {"memberIds", array{world().id_of("ana").c_str()}}})),
            403u);
  // Teaching a student's course is not being their teacher: only an assignment is.
  EXPECT_EQ(status_of(world().as("teacher").post_json(
                "/api/groups", object{{"name", "X"}, {"memberIds", array{world().id_of("fran").c_str()}}})),
            403u);
  for (auto ids : {array{"no-such-user"}, array{world().id_of("other-teacher").c_str()}, array{7}}) {
    EXPECT_EQ(status_of(world().as("teacher").post_json("/api/groups", object{{"name", "X"}, {"memberIds", ids}})), 400u)
        << boost::json::serialize(ids);
  }
  // A group's size limit counts its owner.
  EXPECT_EQ(status_of(world().as("teacher").post_json(
                "/api/groups", object{{"name", "X"}, {"maxMembers", 2},
                                      {"memberIds", array{world().id_of("ana").c_str(), world().id_of("bor").c_str()}}})),
            400u);
}

TEST_F(StudyGroups, RolesRankSoNobodyActsOnAnEqualOrHigherRank) {
  const auto g = group_with({"ana", "bor", "cene", "dora"});
  struct Step {
    const char* actor;
    const char* target;
    const char* role;
    unsigned status;
  };
  const Step steps[] = {
      {"teacher", "ana", "moderator", 200},    // the owner appoints a moderator
      {"ana", "bor", "contributor", 200},      // a moderator ranks above contributors and members
      {"ana", "cene", "moderator", 403},       // ... but grants no role as high as their own
      {"ana", "teacher", "member", 403},       // nobody acts on the owner
      {"bor", "cene", "contributor", 403},     // contributors manage nobody
      {"teacher", "dora", "moderator", 200},
      {"ana", "dora", "member", 403},          // moderators don't act on moderators
      {"teacher", "cene", "owner", 403},       // ownership is not granted
      {"teacher", "teacher", "member", 403},   // not even by the owner to themselves
      {"outsider", "cene", "member", 403},     // outsiders act on nobody
      {"teacher", "outsider", "member", 404},  // nor is anyone outside the group a target
      {"teacher", "cene", "king", 400},
  };
  for (const auto& step : steps) {
    auto res = set_role(step.actor, g, step.target, step.role);
    EXPECT_EQ(status_of(res), step.status) << step.actor << " -> " << step.target << " as " << step.role << ": " << res.body();
  }
  EXPECT_EQ(roles(listed("cene", g)),
            (std::map<std::string, std::string>{
                {"teacher", "owner"}, {"ana", "moderator"}, {"bor", "contributor"}, {"cene", "member"}, {"dora", "moderator"}}));

  // Removal follows the same ranks; anyone but the owner may leave.
  EXPECT_EQ(status_of(remove("bor", g, "cene")), 403u);
  EXPECT_EQ(status_of(remove("ana", g, "dora")), 403u);
  EXPECT_EQ(status_of(remove("ana", g, "teacher")), 403u);
  EXPECT_EQ(status_of(remove("teacher", g, "teacher")), 403u);
  EXPECT_EQ(status_of(remove("ana", g, "bor")), 200u);
  EXPECT_EQ(status_of(remove("cene", g, "cene")), 200u);
  EXPECT_TRUE(listed("bor", g).is_null());
  EXPECT_TRUE(listed("cene", g).is_null());
  EXPECT_EQ(roles(listed("teacher", g)).size(), 3u);
}

TEST_F(StudyGroups, OnlyTheOwnerEditsAndAnEditNeverDropsTheOwner) {
  const auto g = group_with({"ana", "bor"});
  set_role("teacher", g, "ana", "moderator");
  const auto path = "/api/groups/" + g;
  const object edit{{"name", "Nova"}, {"description", "opis"}, {"memberIds", array{world().id_of("bor").c_str()}}};
  EXPECT_EQ(status_of(world().as("ana").post_json(path, edit, http::Verb::put)), 403u);
  EXPECT_EQ(status_of(world().as("outsider").post_json(path, edit, http::Verb::put)), 403u);

  // The list leaves out the owner and ana: ana goes, the owner stays, cene comes.
  auto res = world().as("teacher").post_json(
      path, object{{"name", "Nova"}, {"description", "opis"},
                   {"memberIds", array{world().id_of("bor").c_str(), world().id_of("cene").c_str()}}},
      http::Verb::put);
  ASSERT_EQ(status_of(res), 200u) << res.body();
  auto group = listed("teacher", g);
  EXPECT_EQ(group.at("name"), "Nova");
  EXPECT_EQ(roles(group), (std::map<std::string, std::string>{{"teacher", "owner"}, {"bor", "member"}, {"cene", "member"}}));
  EXPECT_TRUE(listed("ana", g).is_null());

  // Without memberIds the members stay as they are.
  ASSERT_EQ(status_of(world().as("teacher").post_json(path, object{{"name", "Nova 2"}}, http::Verb::put)), 200u);
  EXPECT_EQ(roles(listed("teacher", g)).size(), 3u);
  EXPECT_EQ(status_of(world().as("teacher").post_json("/api/groups/no-such-group", object{{"name", "N"}}, http::Verb::put)), 404u);
}

TEST_F(StudyGroups, InvitesExpireFillUpAndLimitGuessing) {
  auto& teacher = world().as("teacher");
  const auto g = group_with({"ana"});
  auto invite = [&](object body) {
    body["groupId"] = g;
    auto res = teacher.post_json("/api/groups/invites", body);
    EXPECT_EQ(status_of(res), 201u) << res.body();
    return body_of(res);
  };
  auto join = [](const std::string& who, const std::string& code) {
    return world().as(who).post_json("/api/groups/join", object{{"inviteCode", code}});
  };

  // Codes differ from one invite to the next, and the group's members list them with the group embedded.
  std::set<std::string> codes;
  for (int i = 0; i < 12; ++i) codes.insert(text_of(invite({}), "code"));
  EXPECT_EQ(codes.size(), 12u);
  auto listed_invites = body_of(world().as("ana").get("/api/groups/" + g + "/invites")).as_array();
  EXPECT_EQ(listed_invites.size(), 12u);
  EXPECT_EQ(listed_invites.front().at("group").at("_count").at("members"), 2);
  EXPECT_EQ(status_of(world().as("outsider").get("/api/groups/" + g + "/invites")), 403u);

  // An expired code admits nobody; a code typed in lower case with blanks still counts.
  auto expired = invite(object{{"expiresAt", "2020-01-01T00:00:00.000Z"}});
  EXPECT_EQ(status_of(join("bor", text_of(expired, "code"))), 410u);
  auto hours = invite(object{{"expiresInHours", 2}});
  EXPECT_FALSE(hours.at("expiresAt").is_null());
  std::string lower = text_of(hours, "code");
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto res = join("bor", " " + lower + " ");
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(roles(body_of(res))["bor"], "member");
  EXPECT_EQ(status_of(join("bor", text_of(hours, "code"))), 200u) << "joining twice adds nothing";
  EXPECT_EQ(roles(listed("bor", g)).size(), 3u);

  // The member limit counts the group's members.
  auto small = invite(object{{"maxMembers", 4}});
  EXPECT_EQ(status_of(join("cene", text_of(small, "code"))), 200u);
  EXPECT_EQ(status_of(join("dora", text_of(small, "code"))), 409u);
  EXPECT_TRUE(listed("dora", g).is_null());

  // Guessing is cut off after a day's attempts, right codes included.
  auto& eva = world().as("eva");
  unsigned last = 0;
  for (int i = 0; i < 40 && last != 429; ++i) {
    last = status_of(eva.post_json("/api/groups/join", object{{"inviteCode", "ZZZZZ" + std::to_string(i % 10)}}));
  }
  EXPECT_EQ(last, 429u);
  EXPECT_EQ(status_of(join("eva", text_of(hours, "code"))), 429u);
  EXPECT_TRUE(listed("eva", g).is_null());
}

TEST_F(StudyGroups, MessagesAreForMembersOnly) {
  const auto g = group_with({"ana", "bor"});
  const auto path = "/api/groups/" + g + "/messages";
  auto res = world().as("ana").post_json(path, object{{"content", "Kdo ima zapiske?"}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  EXPECT_EQ(body_of(res).at("user").at("name"), "ana");

  auto seen = body_of(world().as("bor").get(path)).as_array();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.front().at("content"), "Kdo ima zapiske?");
  EXPECT_EQ(listed("bor", g).at("_count").at("messages"), 1);

  EXPECT_EQ(status_of(world().as("outsider").get(path)), 403u);
  EXPECT_EQ(status_of(world().as("outsider").post_json(path, object{{"content", "hej"}})), 403u);
  EXPECT_EQ(status_of(world().as("ana").post_json(path, object{{"content", ""}})), 400u);
  EXPECT_EQ(status_of(world().as("ana").get("/api/groups/no-such-group/messages")), 404u);
  EXPECT_EQ(body_of(world().as("teacher").get(path)).as_array().size(), 1u);
}

// A deadline `days` from now, as the client sends it.
std::string in_days(int days) {
  return model::format_iso8601(model::now() + std::chrono::days(days));
}

TEST_F(StudyGroups, GoalsAreSetByManagersAndMovedByTheirAssignees) {
  const auto g = group_with({"ana", "bor", "cene"});
  ASSERT_EQ(status_of(set_role("teacher", g, "ana", "moderator")), 200u);
  const auto path = "/api/groups/" + g + "/goals";
  const object goal_body{{"title", "Poglavje 5"}, {"description", "Integrali"}, {"target", 10},
                         {"deadline", in_days(7)}, {"assignedTo", array{world().id_of("bor").c_str()}}};

  // Members and outsiders set no goals; a moderator does.
  EXPECT_EQ(status_of(world().as("bor").post_json(path, goal_body)), 403u);
  EXPECT_EQ(status_of(world().as("outsider").post_json(path, goal_body)), 403u);
  auto res = world().as("ana").post_json(path, goal_body);
  ASSERT_EQ(status_of(res), 201u) << res.body();
  const auto goal = body_of(res);
  EXPECT_EQ(goal.at("status"), "active");
  EXPECT_EQ(goal.at("current").to_number<double>(), 0);
  EXPECT_EQ(goal.at("assignedTo"), (array{world().id_of("bor").c_str()}));
  const auto goal_path = path + "/" + text_of(goal, "id");

  // Bad bodies change nothing.
  const std::pair<const char*, boost::json::value> bad[] = {
      {"title", ""},           {"title", "   "},       {"title", boost::json::string(201, 'x')},
      {"target", 0},           {"target", -1},         {"current", -1},
      {"current", 2e9},        {"deadline", "jutri"},  {"deadline", 7},
      {"assignedTo", array{world().id_of("outsider").c_str()}},  {"assignedTo", array{7}},
  };
  for (const auto& [field, value] : bad) {
    auto body = goal_body;
    body[field] = value;
    EXPECT_EQ(status_of(world().as("teacher").post_json(path, body)), 400u) << field << " = " << boost::json::serialize(value);
  }
  for (const char* required : {"title", "target", "deadline"}) {
    auto body = goal_body;
    body.erase(required);
    EXPECT_EQ(status_of(world().as("teacher").post_json(path, body)), 400u) << "without " << required;
  }
  EXPECT_EQ(body_of(world().as("cene").get(path)).as_array().size(), 1u);
  EXPECT_EQ(status_of(world().as("outsider").get(path)), 403u);

  // The assignee moves the progress and nothing else; other members move nothing.
  auto progress = [&](const std::string& who, object change) {
    return world().as(who).post_json(goal_path, change, http::Verb::put);
  };
  EXPECT_EQ(status_of(progress("cene", {{"current", 5}})), 403u);
  EXPECT_EQ(status_of(progress("bor", {{"current", 5}, {"title", "Moj cilj"}})), 403u);
  res = progress("bor", {{"current", 10}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(body_of(res).at("status"), "completed");
  auto seen = body_of(world().as("cene").get(path)).as_array().at(0);
  EXPECT_EQ(seen.at("status"), "completed");
  EXPECT_EQ(seen.at("completedBy"), world().id_of("bor").c_str());
  EXPECT_FALSE(seen.at("completedAt").is_null());
  EXPECT_EQ(seen.at("title"), "Poglavje 5");

  // Progress set back to 0 is a value, and the goal is active again.
  res = progress("bor", {{"current", 0}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(body_of(res).at("status"), "active");
  EXPECT_EQ(body_of(res).at("current").to_number<double>(), 0);
  EXPECT_TRUE(body_of(res).at("completedAt").is_null());

  // Past its deadline an unfinished goal is overdue, a finished one stays completed.
  res = progress("teacher", {{"deadline", "2020-01-01T00:00:00.000Z"}});
  EXPECT_EQ(body_of(res).at("status"), "overdue") << res.body();
  EXPECT_EQ(body_of(progress("teacher", {{"target", 4}, {"current", 4}})).at("status"), "completed");

  // An assignee who leaves the group is no longer counted.
  ASSERT_EQ(status_of(remove("bor", g, "bor")), 200u);
  EXPECT_TRUE(body_of(world().as("cene").get(path)).as_array().at(0).at("assignedTo").as_array().empty());

  EXPECT_EQ(status_of(world().as("cene").request(http::Verb::delete_, goal_path)), 403u);
  EXPECT_EQ(status_of(world().as("ana").request(http::Verb::delete_, goal_path)), 200u);
  EXPECT_TRUE(body_of(world().as("cene").get(path)).as_array().empty());
  EXPECT_EQ(status_of(world().as("ana").request(http::Verb::delete_, goal_path)), 404u);
}

// Groups made before they had a subject, or by a writer that left it out, are read as having none.
TEST_F(StudyGroups, AGroupWithoutASubjectIsListedAsHavingNone) {
  const auto g = group_with({"ana"});
  world().store().database().execute({"UPDATE study_groups SET subject = NULL WHERE id = :p0", {g}});
  auto res = world().as("ana").get("/api/groups");
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(find_group(body_of(res), g).at("subject"), "");
}

TEST_F(StudyGroups, DeletingAGroupRemovesEverythingUnderItAndOnlyTheOwnerMayDoIt) {
  const auto g = group_with({"ana"});
  auto& teacher = world().as("teacher");
  auto& ana = world().as("ana");
  ASSERT_EQ(status_of(ana.post_json("/api/groups/" + g + "/messages", object{{"content", "zdravo"}})), 201u);
  ASSERT_EQ(status_of(teacher.post_json("/api/groups/invites", object{{"groupId", g}})), 201u);
  ASSERT_EQ(status_of(ana.post_json("/api/groups/activities", object{{"groupId", g}, {"activityType", "active"}})), 201u);
  ASSERT_EQ(status_of(ana.post_json("/api/groups/canvases/" + g + "/elements", object{{"text", "x"}})), 201u);
  auto courses = world().store().course().find_many(model::eq(&model::Course::teacherId, world().id_of("teacher")));
  ASSERT_FALSE(courses.empty());
  ASSERT_EQ(status_of(teacher.post_json("/api/groups/" + g + "/assignments",
                                        object{{"title", "Naloga"}, {"courseId", courses.front().id}})),
            201u);
  EXPECT_EQ(listed("ana", g).at("assignments").as_array().size(), 1u);
  auto goal = teacher.post_json("/api/groups/" + g + "/goals",
                                object{{"title", "Cilj"}, {"target", 3}, {"deadline", in_days(1)},
                                       {"assignedTo", array{world().id_of("ana").c_str()}}});
  ASSERT_EQ(status_of(goal), 201u) << goal.body();
  auto activities = body_of(ana.get("/api/groups/" + g + "/activities")).as_array();
  ASSERT_EQ(activities.size(), 1u);
  EXPECT_EQ(activities.front().at("activityType"), "active");

  EXPECT_EQ(status_of(ana.request(http::Verb::delete_, "/api/groups/" + g)), 403u);
  EXPECT_EQ(status_of(world().as("outsider").request(http::Verb::delete_, "/api/groups/" + g)), 403u);
  ASSERT_EQ(status_of(teacher.request(http::Verb::delete_, "/api/groups/" + g)), 200u);

  auto& store = world().store();
  auto& db = store.database();
  EXPECT_FALSE(store.group().exists(g));
  EXPECT_EQ(store.groupMember().count(model::eq(&model::GroupMember::groupId, g)), 0);
  EXPECT_EQ(store.groupInvite().count(model::eq(&model::GroupInvite::groupId, std::optional<std::string>(g))), 0);
  EXPECT_EQ(store.sharedCanvas().count(model::eq(&model::SharedCanvas::groupId, g)), 0);
  EXPECT_EQ(store.canvasElement().count(model::eq(&model::CanvasElement::canvasId, g)), 0);
  EXPECT_EQ(model::groupMessages(db).count(model::eq(&model::GroupMessage::groupId, g)), 0);
  EXPECT_EQ(model::groupAssignments(db).count(model::eq(&model::GroupAssignment::groupId, g)), 0);
  EXPECT_EQ(model::groupActivities(db).count(model::eq(&model::GroupActivity::groupId, g)), 0);
  EXPECT_EQ(model::groupGoals(db).count(model::eq(&model::GroupGoal::groupId, g)), 0);
  EXPECT_EQ(model::groupGoalAssignees(db).count(
                model::eq(&model::GroupGoalAssignee::goalId, text_of(body_of(goal), "id"))),
            0);
  EXPECT_EQ(status_of(ana.get("/api/groups/" + g + "/messages")), 404u);
  EXPECT_EQ(status_of(teacher.request(http::Verb::delete_, "/api/groups/" + g)), 404u);
}

}  // namespace
