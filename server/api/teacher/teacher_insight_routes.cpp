/*
 * Shows teachers which of their students are at risk and lets them act on it with remedial work or
 * a nudge. Every handler starts with require_staff; the reading ones then run class_insights over
 * the caller's courses and shape the result as JSON, mostly after at_risk has filtered and ordered
 * it. Remedial work follows the same path but stores a row and a notification for each chosen
 * student. Nudges use no insights: they need a managed student and a message, and templates merely
 * offer wording.
 */
#include "api/teacher/teacher_insight_routes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>

#include "analytics/class_insights.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"
#include "api/courses/course_access.hpp"
#include "api/teacher/teacher_access.hpp"
#include "model/relations.hpp"
#include "model/teaching.hpp"
#include "notifications/notify.hpp"

namespace tavrel::api {

namespace {

using analytics::Risk;
using analytics::StudentInsight;

constexpr std::size_t kMaxNudgeLength = 2000;

struct NudgeTemplate {
  const char* id;
  const char* title;
  const char* message;
  const char* type;
};

// Two templates share the type "reminder", so `id` is what tells entries apart and must stay
// distinct. The array's size is part of its type and has to grow with a new entry.
constexpr std::array<NudgeTemplate, 4> kNudgeTemplates{{
    {"encouragement", "Spodbuda",
     "Opazil sem, da ti zadnje čase ne gre tako dobro kot prej. Verjamem vate – če potrebuješ pomoč, mi piši!",
     "encouragement"},
    {"task-reminder", "Opomnik za naloge",
     "Pozdravljen! Nekaj nalog v tečaju je že zapadlo. Prosim, oddaj jih čim prej ali se oglasi, da se dogovoriva "
     "za nov rok.",
     "reminder"},
    {"activity-reminder", "Opomnik za redno učenje",
     "Že nekaj dni te ni bilo na portalu. Že 20 minut vaje na dan naredi veliko razliko – vidimo se pri učenju!",
     "reminder"},
    {"extra-help", "Ponudba dodatne pomoči",
     "Rezultati zadnjih testov kažejo, da ti nekatere teme povzročajo težave. Predlagam kratko srečanje, kjer jih "
     "skupaj pregledava.",
     "intervention"},
}};

// At-risk students, high priority first, then in enrollment order.
std::vector<StudentInsight> at_risk(std::vector<StudentInsight> all) {
  // The list is taken by value, so filtering it leaves a caller's own vector whole; a caller that
  // no longer needs its list can move it in.
  std::erase_if(all, [](const StudentInsight& s) { return s.risk == Risk::None; });
  // Only High against not High is compared; other pairs count as equal and keep their order
  // because the sort is stable. Medium A, High B, Medium C, High D becomes B, D, A, C.
  std::stable_sort(all.begin(), all.end(), [](const StudentInsight& a, const StudentInsight& b) {
    return a.risk == Risk::High && b.risk != Risk::High;
  });
  return all;
}

// Null stands for a student without an average, so that it cannot be mistaken for an average of
// zero.
boost::json::value optional_score(const StudentInsight& s) {
  return s.averageScore ? boost::json::value(*s.averageScore) : boost::json::value(nullptr);
}

boost::json::array signal_names(const StudentInsight& s) {
  boost::json::array out;
  for (auto signal : s.signals) out.emplace_back(analytics::signal_name(signal));
  return out;
}

// Puts the separator before a title once there is text already, so {"Algebra", "Fizika"} gives
// "Algebra, Fizika" and an empty list gives "".
std::string joined(const std::vector<std::string>& titles) {
  std::string out;
  for (const auto& t : titles) out += (out.empty() ? "" : ", ") + t;
  return out;
}

http::Response struggling_students(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  // The same moment is used for the risk and for the wording of the last activity, so the two
  // cannot disagree within one answer.
  const auto now = model::now();
  boost::json::array out;
  // The loop keeps the temporary list from at_risk alive until it ends, so `s` can be a reference.
  for (const auto& s :
       at_risk(analytics::class_insights(services.store, taught_courses(services, staff), now))) {
    out.push_back({{"id", s.id},
                   {"name", s.name},
                   {"course", joined(s.courseTitles)},
                   {"issue", s.reason()},
                   {"performance", optional_score(s)},
                   {"lastActivity", s.lastActivityText(now)},
                   {"suggestedAction", s.suggestedAction()},
                   {"priority", analytics::risk_name(s.risk)},
                   {"signals", signal_names(s)}});
  }
  return http::json_response(200, std::move(out));
}

// The figures behind the insight cards: every student of the caller's courses analysed, the at-risk
// ones with their signals, class-wide counts and practice-test figures per topic.
http::Response insight_figures(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  const auto now = model::now();
  auto all = analytics::class_insights(services.store, taught_courses(services, staff), now);
  // Counted over every student, before the at-risk filter, so the class-wide counts also include
  // those who are doing well.
  const auto figures = analytics::class_figures(all);
  boost::json::array students;
  // Passes a copy: `all` is still needed in full for the topic figures below, and moving it here
  // would leave them without students.
  for (const auto& s : at_risk(all)) {
    students.push_back({{"id", s.id},
                        {"name", s.name},
                        {"courses", boost::json::value_from(s.courseTitles)},
                        {"risk", analytics::risk_name(s.risk)},
                        {"signals", signal_names(s)},
                        {"averageScore", optional_score(s)},
                        {"testsTaken", s.testsTaken},
                        {"activeDaysThisWeek", s.activeDaysThisWeek},
                        {"activeDaysWeekBefore", s.activeDaysWeekBefore},
                        {"overdueTasks", s.overdueTasks}});
  }
  boost::json::array topics;
  for (const auto& t : analytics::topic_figures(services.store, model::pluck(all, &StudentInsight::id), now)) {
    topics.push_back(
        {{"subject", t.subject}, {"topic", t.topic}, {"averageScore", t.averageScore}, {"attempts", t.attempts}});
  }
  return http::json_response(
      200,
      boost::json::object{{"studentCount", figures.students},
                          {"activeThisWeek", figures.activeThisWeek},
                          {"averageScore", figures.averageScore ? boost::json::value(*figures.averageScore)
                                                                : boost::json::value(nullptr)},
                          {"atRisk", std::move(students)},
                          {"patterns",
                           {{"activityDrop", figures.activityDrop},
                            {"overdueTasks", figures.withOverdueTasks},
                            {"lowScore", figures.lowScore},
                            {"inactive", figures.inactive}}},
                          {"topics", std::move(topics)}});
}

// Resolves the course for a GET request: a missing courseId is refused with 400 first, then
// require_own_course decides whether this caller may use it. Handlers should take the course from
// here and not look it up by the raw id, which would skip that check.
model::Course course_from_query(Services& services, http::RequestContext& ctx, const Staff& staff) {
  auto course_id = single_query(ctx, "courseId");
  if (!course_id) refuse(400, "courseId is required");
  return require_own_course(services, staff, *course_id);
}

boost::json::object risk_entry(const StudentInsight& s) {
  boost::json::object entry{{"studentId", s.id},
                            {"name", s.name},
                            {"activityDrop", s.activityDrop},
                            {"overdueTasks", s.overdueTasks},
                            {"priority", analytics::risk_name(s.risk)},
                            {"reason", s.reason()},
                            {"suggestedAction", s.suggestedAction()}};
  // Without an average the key is left out altogether, unlike optional_score, which sends null;
  // clients of the risk radar have to test for its presence.
  if (s.averageScore) entry["avgScore"] = *s.averageScore;
  return entry;
}

http::Response risk_radar(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto course = course_from_query(services, ctx, staff);
  boost::json::array out;
  // A list of one course limits the insights to that course, whereas the other two views take in
  // all the courses that taught_courses gives.
  for (const auto& s : at_risk(analytics::class_insights(services.store, {course}, model::now())))
    out.push_back(risk_entry(s));
  return http::json_response(200, std::move(out));
}

// Gives one student remedial work in the course and tells them; false when they already have it today.
bool assign_remedial(Services& services, const Staff& staff, const model::Course& course,
                     const StudentInsight& student, const std::string& day) {
  try {
    // The row and its notification belong to one transaction, so a student is not told of work
    // that was not stored. A duplicate makes create throw before notify is reached, and the catch
    // stands outside the transaction so that it is abandoned first. Other errors pass on to the
    // caller.
    services.store.transaction([&](model::Repositories& tx) {
      model::RemedialAssignment row;
      row.courseId = course.id;
      row.studentId = student.id;
      row.teacherId = staff.id();
      row.day = day;
      row.reason = student.reason();
      model::remedialAssignments(tx.database()).create(row);
      notifications::notify(tx, notifications::remedial_assigned(student.id, course.title, course.id));
    });
    return true;
  } catch (const model::UniqueViolation&) {
    return false;  // the key of student, course and day holds it already, whoever came first
  }
}

// Assigns remedial work in one course, either to the student named in the body or, without a
// studentId, to every at-risk student of the course. Repeating the request on the same day is
// harmless: students who already have the work are counted, not assigned or notified again.
http::Response remedial(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto body = JsonBody::parse(ctx);
  auto course_id = body.id("courseId");
  if (!course_id) refuse(400, "courseId is required");
  auto course = require_own_course(services, staff, *course_id);
  // Worked out even when a single student is named, because the stored reason comes from that
  // student's insight.
  auto insights = analytics::class_insights(services.store, {course}, model::now());
  std::vector<StudentInsight> chosen;
  if (auto student_id = body.id("studentId")) {
    // Two separate conditions: the caller must manage the student, and the student must be in this
    // very course. Someone from another of the teacher's courses passes the first and gets 404
    // from the search below. Risk is not looked at here, so a teacher can pick a student who has
    // none.
    auto student = require_managed_student(services, staff, *student_id);
    auto found = std::find_if(insights.begin(), insights.end(),
                              [&](const StudentInsight& s) { return s.id == student.id; });
    if (found == insights.end()) refuse(404, "Student is not enrolled in this course");
    chosen.push_back(*found);
  } else {
    chosen = at_risk(std::move(insights));
  }
  // Read once before the loop, so a request that runs past midnight still files all its rows under
  // one day.
  const auto day = analytics::calendar_day(model::now());  // at most once a day per student and course
  int assigned = 0;
  boost::json::array students;
  for (const auto& s : chosen) {
    // Every student has a transaction of their own: if a later one fails with an error, the work
    // given to earlier ones stays, and a retry that day counts them as already assigned.
    if (assign_remedial(services, staff, course, s, day)) ++assigned;
    students.emplace_back(s.id);
  }
  // `students` lists everyone chosen, not just the newly assigned. With five chosen of whom two
  // had the work already, `assigned` is 3, `alreadyAssigned` is 2 and five ids are sent. If nobody
  // is at risk, the answer is still a success, with zeros.
  return http::json_response(200, boost::json::object{{"success", true},
                                                      {"assigned", assigned},
                                                      {"alreadyAssigned", static_cast<int>(chosen.size()) - assigned},
                                                      {"students", std::move(students)}});
}

http::Response nudge_templates(Services& services, http::RequestContext& ctx) {
  // Called for its refusal alone; the templates are the same for all staff, so the result is not
  // needed.
  require_staff(services, ctx);
  boost::json::array out;
  for (const auto& t : kNudgeTemplates)
    out.push_back({{"id", t.id}, {"title", t.title}, {"message", t.message}, {"type", t.type}});
  return http::json_response(200, std::move(out));
}

http::Response send_nudge(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto body = JsonBody::parse(ctx);
  auto student_id = body.id("studentId");
  if (!student_id) refuse(400, "studentId is required");
  auto message = trim(body.required_text("message", kMaxNudgeLength, "Message is required"));
  if (message.empty()) refuse(400, "Message is required");
  // `type` names the template the message started from; empty when it was written from scratch.
  const auto type = body.text("type", 64).value_or("");
  // Compared with the template's `id`, not its `type` field: "task-reminder" is accepted, while
  // "reminder" is refused.
  if (!type.empty() && std::none_of(kNudgeTemplates.begin(), kNudgeTemplates.end(),
                                    [&](const NudgeTemplate& t) { return type == t.id; }))
    body.refuse_field("type", "the id of a nudge template");
  // Must come before notify, as it is what limits a nudge to students the caller manages.
  auto student = require_managed_student(services, staff, *student_id);
  auto teacher = services.store.user().find(staff.id());
  // Neither a missing user record nor a missing name stops the nudge; the notification is then
  // built with an empty teacher name.
  const std::string teacher_name = teacher ? teacher->name.value_or("") : "";
  auto row = notifications::notify(services.store, notifications::teacher_nudge(student.id, teacher_name, message));
  return http::json_response(201, boost::json::object{{"success", true}, {"notificationId", row.id}});
}

}  // namespace

// The two routes that store something, remedial and send-nudge, are POST; the four that read are
// GET.
void register_teacher_insights(http::Router& router, Services& services) {
  router.route("/api/teacher/struggling-students")
      .get(endpoint(services, {.log_message = "Error fetching struggling students:"}, struggling_students));
  router.route("/api/teacher/insights")
      .get(endpoint(services, {.log_message = "Error computing class insights:"}, insight_figures));
  router.route("/api/teacher/interventions/risk-radar")
      .get(endpoint(services, {.log_message = "Error fetching risk radar:"}, risk_radar));
  router.route("/api/teacher/interventions/remedial")
      .post(endpoint(services, {.log_message = "Error assigning remedial work:"}, remedial));
  router.route("/api/teacher/nudge-templates")
      .get(endpoint(services, {.log_message = "Error fetching nudge templates:"}, nudge_templates));
  router.route("/api/teacher/send-nudge")
      .post(endpoint(services, {.log_message = "Error sending nudge:"}, send_nudge));
}

}  // namespace tavrel::api
