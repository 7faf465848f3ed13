#include "api/parent/observer_routes.hpp"

#include <memory>

#include "analytics/student_summary.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "api/parent/observer_links.hpp"
#include "api/teacher/teacher_access.hpp"
#include "domain/course_consent.hpp"
#include "model/time.hpp"

namespace tavrel::api {

namespace {

constexpr std::string_view kObserverPage = "/parent/observer";
constexpr std::string_view kInvalidLink = "This observer link is invalid or has expired";

// Parents, teachers and administrators hand out observer links; students don't. 403 "Forbidden".
std::string require_creator_role(Services& services, const auth::Session& session) {
  const auto role = services.sessions.current_role(session.user.id).value_or("");
  if (role != "PARENT" && role != "TEACHER" && role != "ADMIN") refuse(403, "Forbidden");
  return role;
}

// Whether someone of `role` may show the student to observers: an administrator any student, a
// teacher the students an administrator made them responsible for, a parent their linked children.
bool may_show_student(Services& services, const std::string& role, const std::string& creator_id,
                      const model::User& student) {
  if (role == "ADMIN") return true;
  if (role == "TEACHER") return domain::is_responsible_teacher(student, creator_id);
  if (role == "PARENT") {
    return services.store.parentLink().count(model::Query<model::ParentLink>(
               model::eq(&model::ParentLink::parentId, creator_id) &&
               model::eq(&model::ParentLink::studentId, student.id))) > 0;
  }
  return false;
}

// The student a caller may hand an observer link for: 404 "Student not found" (no such student),
// 403 "Forbidden" (a student account, or someone else's child or student).
model::User linkable_student(Services& services, const auth::Session& session, const std::string& student_id) {
  const auto role = require_creator_role(services, session);
  auto student = services.store.user().find(student_id);
  if (!student || student->role != "STUDENT") refuse(404, "Student not found");
  if (!may_show_student(services, role, session.user.id, *student)) refuse(403, "Forbidden");
  return std::move(*student);
}

std::string link_address(const http::RequestContext& ctx, const IssuedObserverLink& link) {
  return ctx.origin() + std::string(kObserverPage) + "?studentId=" + link.row.studentId + "&token=" + link.token;
}

boost::json::object link_json(const IssuedObserverLink& link, const std::optional<std::string>& student_name) {
  boost::json::object out{{"id", link.row.id},
                          {"studentId", link.row.studentId},
                          {"token", link.token},
                          {"expiresAt", model::format_iso8601(link.row.expiresAt)},
                          {"createdAt", model::format_iso8601(link.row.createdAt)}};
  if (student_name) out["studentName"] = *student_name;
  return out;
}

// Answers that carry a token or a student's progress are kept by no cache.
http::Response private_answer(unsigned status, boost::json::value body) {
  auto res = http::json_response(status, std::move(body));
  res.set("Cache-Control", "no-store");
  return res;
}

http::Response create_link(Services& services, ObserverLinks& links, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  const auto student_id = body.id("studentId");
  if (!student_id) refuse(400, "studentId is required");
  auto student = linkable_student(services, session, *student_id);
  auto issued = links.create(session.user.id, student.id, model::now());
  auto out = link_json(issued, student.name);
  out["link"] = link_address(ctx, issued);
  return private_answer(201, out);
}

http::Response list_links(Services& services, ObserverLinks& links, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  require_creator_role(services, session);
  boost::json::array out;
  for (const auto& link : links.active_for(session.user.id, model::now())) {
    auto student = services.store.user().find(link.row.studentId);
    out.push_back(link_json(link, student ? student->name : std::nullopt));
  }
  return private_answer(200, out);
}

http::Response revoke_link(Services& services, ObserverLinks& links, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  require_creator_role(services, session);
  const std::string id(ctx.param("id"));
  // Someone else's link answers as a missing one: its existence is nobody else's business.
  if (!looks_like_id(id) || !links.revoke(session.user.id, id)) refuse(404, "Observer link not found");
  return http::json_response(200, boost::json::object{{"success", true}});
}

// What a valid link shows: the student's progress summary, without their e-mail address. Every
// kind of bad link (unknown, expired, revoked, altered, another student's id) gets the same answer.
http::Response view_progress(Services& services, ObserverLinks& links, http::RequestContext& ctx) {
  auto body = JsonBody::parse(ctx);
  const auto field = [&body](std::string_view name) {
    const auto* value = body.object().if_contains(name);
    return value && value->is_string() ? std::string(value->get_string()) : std::string();
  };
  const auto student_id = field("studentId");
  const auto token = field("token");
  const auto now = model::now();
  std::optional<std::string> creator;
  if (looks_like_id(student_id)) creator = links.admits(student_id, token, now);
  if (!creator) refuse(403, kInvalidLink);
  auto student = services.store.user().find(student_id);
  if (!student || student->role != "STUDENT") refuse(403, kInvalidLink);
  // A link lives only as long as the relationship that allowed it: a teacher no longer responsible
  // for the student, or a parent no longer linked, shows nothing through the links they made.
  if (!may_show_student(services, services.sessions.current_role(*creator).value_or(""), *creator, *student)) {
    refuse(403, kInvalidLink);
  }
  auto summary = analytics::summarize_student(services.store, *student, now).to_json();
  summary.erase("email");
  return private_answer(200, summary);
}

}  // namespace

void register_observer_links(http::Router& router, Services& services) {
  auto links = std::make_shared<ObserverLinks>(services.store, services.config.session_secret);
  router.route("/api/parent/observer/create")
      .post(endpoint(services, {.log_message = "Error creating observer link:"},
                     [&services, links](http::RequestContext& ctx) { return create_link(services, *links, ctx); }));
  router.route("/api/parent/observer/view")
      .post(endpoint(services, {.log_message = "Error opening observer link:"},
                     [&services, links](http::RequestContext& ctx) { return view_progress(services, *links, ctx); }));
  router.route("/api/teacher/observer-links")
      .get(endpoint(services, {.log_message = "Error fetching observer links:"},
                    [&services, links](http::RequestContext& ctx) { return list_links(services, *links, ctx); }));
  router.route("/api/teacher/observer-links/{id}")
      .del(endpoint(services, {.log_message = "Error revoking observer link:"},
                    [&services, links](http::RequestContext& ctx) { return revoke_link(services, *links, ctx); }));
}

}  // namespace tavrel::api
