#include "api/courses/course_routes.hpp"

#include "api/common/answer_cache.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/json_body.hpp"
#include "api/common/session_guard.hpp"
#include "api/courses/course_fields.hpp"
#include "api/courses/teacher_course_view.hpp"
#include "api/teacher/teacher_access.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::Course;
using model::CourseEnrollment;

// Every course, each with the enrollment rows the caller may see and `_count.enrollments`. The course's
// teacher and administrators see all its rows; anyone else sees only their own, so another student's
// status and notes never leave the store.
http::Response list_courses(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto term = search_query(ctx);
  // A teacher sees their own courses with materials and quizzes, read fresh.
  if (current_role(services, session) == "TEACHER") return own_courses_with_content(services, session.user.id, term);
  const std::string& uid = session.user.id;
  const bool admin = services.sessions.is_admin_now(session);
  // Which enrollment rows a caller sees depends on who they are: answers are shared per caller and search.
  return cached_answer(
      services, ctx, uid + "\n" + (admin ? "ADMIN" : session.user.role) + "\n" + term.value_or(""),
      {"courses", "course_enrollments", "users"}, [&](boost::json::storage_ptr sp) -> boost::json::value {
        model::Query<Course> query;
        if (term) query.where(model::contains(&Course::title, *term) || model::contains(&Course::description, *term));
        auto courses = services.store.course().find_many(query.order_by(&Course::createdAt));
        model::Query<CourseEnrollment> visible;
        if (!admin) {
          visible.where(model::eq(&CourseEnrollment::studentId, uid) ||
                        model::in_related(&CourseEnrollment::courseId, &Course::id, model::eq(&Course::teacherId, uid)));
        }
        auto enrollments =
            services.store.courseEnrollment().find_many(visible.order_by(&CourseEnrollment::enrolledAt));
        auto by_course = model::group_by(enrollments, &CourseEnrollment::courseId);
        const auto counts = services.store.courseEnrollment().count_by(&CourseEnrollment::courseId);
        boost::json::array out(sp);
        out.reserve(courses.size());
        for (const auto& course : courses) {
          auto json = course.to_json(sp);
          // A join code admits whoever types it: only its course's teacher and administrators see it.
          if (!admin && course.teacherId != uid) json.erase("joinCode");
          auto it = by_course.find(course.id);
          json["enrollments"] =
              it == by_course.end() ? boost::json::array(sp) : model::to_json_array(it->second, sp);
          auto count = counts.find(course.id);
          json["_count"] = boost::json::object({{"enrollments", count == counts.end() ? 0 : count->second}}, sp);
          out.push_back(std::move(json));
        }
        return out;
      });
}

http::Response create_course(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto role = current_role(services, session);
  if (role != "TEACHER" && role != "ADMIN") refuse(403, "Only teachers and administrators can create courses");
  auto body = JsonBody::parse(ctx);
  Course course;
  course.title = body.required_text("title", kMaxTitleLength, "Title is required");
  course.teacherId = session.user.id;
  // The description is stored as given: absent or null stays null, "" stays "".
  course.description = body.text_as_given("description", kMaxDescriptionLength);
  course = services.store.course().create(course);
  return http::json_response(201, course.to_json());
}

}  // namespace

void register_courses(http::Router& router, Services& services) {
  router.route("/api/courses")
      .get(endpoint(services, {.log_message = "Error fetching courses:"}, list_courses))
      .post(endpoint(services, {.log_message = "Error creating course:"}, create_course));
}

}  // namespace tavrel::api
