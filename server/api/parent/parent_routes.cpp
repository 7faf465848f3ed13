/*
 * Answers a parent's request for their linked students with one progress summary each. The handler
 * checks session and role, reads the parent's links, then loads and summarises each student in
 * turn.
 */
#include "api/parent/parent_routes.hpp"

#include "analytics/student_summary.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"

namespace tavrel::api {

namespace {

http::Response linked_students(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  // The role is looked up by user id; a user for whom no role is found is refused as well, since
  // an empty optional never equals "PARENT".
  if (services.sessions.current_role(session.user.id) != "PARENT") refuse(403, "Parent access required");
  auto& store = services.store;
  std::vector<std::string> student_ids;
  for (const auto& link : store.parentLink().find_many(
           model::Query<model::ParentLink>(model::eq(&model::ParentLink::parentId, session.user.id))
               .order_by(&model::ParentLink::createdAt))) {
    student_ids.push_back(link.studentId);
  }
  // One instant is taken for the whole answer, so all the summaries are measured against the same
  // moment.
  const auto now = model::now();
  boost::json::array out;
  for (const auto& id : student_ids) {
    auto student = store.user().find(id);
    // A link may point to a user who is gone or no longer a student; it is left out and the rest
    // are still returned.
    if (!student || student->role != "STUDENT") continue;
    out.push_back(analytics::summarize_student(store, *student, now).to_json());
  }
  return http::json_response(200, out);
}

}  // namespace

void register_parent(http::Router& router, Services& services) {
  router.route("/api/parent/students")
      .get(endpoint(
          services,
          {.log_message = "Error fetching linked students:", .operation = "GET /api/parent/students"},
          linked_students));
}

}  // namespace tavrel::api
