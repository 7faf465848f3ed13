/*
 * Serves the tasks of one course: a GET that lists them by creation time and a POST that stores a
 * new one. Reading compares the caller with the teacher, the enrollments and the administrators
 * right here, while writing goes through require_staff and then require_own_course. Both handlers
 * settle the course and the caller's right before a task row is read or written.
 */
#include "api/course-tasks/course_task_routes.hpp"

#include <chrono>

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "api/courses/course_access.hpp"
#include "api/courses/course_fields.hpp"
#include "api/teacher/teacher_access.hpp"
#include "model/relations.hpp"
#include "model/teaching.hpp"

namespace tavrel::api {

namespace {

using model::CourseTask;

http::Response list_tasks(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto course_id = single_query(ctx, "courseId");
  if (!course_id) refuse(400, "courseId is required");
  std::optional<model::Course> course;
  // An id of the wrong shape skips the store and ends in the same 404 as an unknown one.
  if (looks_like_id(*course_id)) course = services.store.course().find(*course_id);
  if (!course) refuse(404, "Course not found");
  // The order saves work: the teacher is recognised by a plain comparison, enrollments are counted
  // when that fails, and the administrator check runs last.
  const bool reader = course->teacherId == session.user.id || is_enrolled(services.store, course->id, session.user.id) ||
                      services.sessions.is_admin_now(session);
  if (!reader) refuse(403, "Forbidden");
  auto tasks = model::courseTasks(services.store.database()).find_many(
      model::Query<CourseTask>(model::eq(&CourseTask::courseId, course->id)).order_by(&CourseTask::createdAt));
  return http::json_response(200, model::to_json_array(tasks));
}

http::Response create_task(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto body = JsonBody::parse(ctx);
  auto course_id = body.id("courseId");
  if (!course_id) refuse(400, "courseId is required");
  auto course = require_own_course(services, staff, *course_id);
  CourseTask task;
  task.courseId = course.id;
  task.title = body.required_text("title", kMaxTitleLength, "Title is required");
  // An absent description is stored as empty text, not as null.
  task.description = body.text("description", kMaxDescriptionLength).value_or("");
  // Ten characters are the length of a day such as 2025-03-09. The due date is optional, so the
  // calendar check below applies when one was given.
  task.dueDate = body.text("dueDate", 10);
  if (task.dueDate && !is_calendar_day(*task.dueDate)) body.refuse_field("dueDate", "a date YYYY-MM-DD");
  task.creatorId = staff.id();
  // The task is replaced by what create() returns, so the answer shows that row and not the local
  // draft.
  task = model::courseTasks(services.store.database()).create(task);
  return http::json_response(201, task.to_json());
}

}  // namespace

void register_course_tasks(http::Router& router, Services& services) {
  router.route("/api/course-tasks")
      .get(endpoint(services, {.log_message = "Error fetching course tasks:"}, list_tasks))
      .post(endpoint(services, {.log_message = "Error creating course task:"}, create_task));
}

}  // namespace tavrel::api
