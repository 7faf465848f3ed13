/*
 * Builds a teacher's course list with its contents and changes the title and description of a
 * course. The list reads courses, enrollments, materials and quizzes with one call each, groups
 * the rows by course id in memory and joins them course by course, so the number of reads does not
 * grow with the number of courses. An update loads the course through the ownership check,
 * replaces both texts and saves it.
 */
#include "api/courses/teacher_course_view.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/courses/course_fields.hpp"
#include "api/teacher/teacher_access.hpp"
#include "model/relations.hpp"
#include "model/teaching.hpp"

namespace tavrel::api {

namespace {

using model::Course;
using model::CourseEnrollment;
using model::Material;
using model::Quiz;

// Works for each row type grouped by course id. A course without rows gives an empty array, so
// clients find the key in either case.
template <class E, class T>
boost::json::array rows_of(const std::unordered_map<std::string, std::vector<E>>& groups, const T& key) {
  auto it = groups.find(key);
  return it == groups.end() ? boost::json::array{} : model::to_json_array(it->second);
}

http::Response update_course(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto body = JsonBody::parse(ctx);
  auto id = body.id("id");
  if (!id) refuse(400, "id is required");
  auto course = require_own_course(services, staff, *id);
  // The title is required on every PUT, even when just the description is meant to change.
  course.title = body.required_text("title", kMaxTitleLength, "Title is required");
  // The description is replaced too: a body without one stores null, so a client that wants to
  // keep the text sends it again.
  course.description = body.text_as_given("description", kMaxDescriptionLength);
  // Covers a course that is gone by the time of the write, although it was found above; without
  // this check the answer would be 200 for a change that was not stored.
  if (!services.store.course().update(course)) refuse(404, "Course not found");
  return http::json_response(200, course.to_json());
}

}  // namespace

http::Response own_courses_with_content(Services& services, const std::string& teacher_id,
                                        const std::optional<std::string>& term) {
  model::Query<Course> query(model::eq(&Course::teacherId, teacher_id));
  if (term) query.where(model::contains(&Course::title, *term) || model::contains(&Course::description, *term));
  auto courses = services.store.course().find_many(query.order_by(&Course::createdAt));
  // These ids tie the three reads below to the courses already selected, so a search term narrows
  // the contents as well.
  const auto ids = model::pluck(courses, &Course::id);
  auto enrollments = model::group_by(
      services.store.courseEnrollment().find_many(
          model::Query<CourseEnrollment>(model::in(&CourseEnrollment::courseId, ids)).order_by(&CourseEnrollment::enrolledAt)),
      &CourseEnrollment::courseId);
  // `courseId` is optional on materials and quizzes. Dereferencing it holds because the query
  // matches rows whose course id is among `ids`, which a null is not.
  std::unordered_map<std::string, std::vector<Material>> materials;
  // Newest first, unlike the enrollments. Appending in query order keeps that order inside each
  // group, and the non-const reference lets the row be moved instead of copied.
  for (auto& material : services.store.material().find_many(
           model::Query<Material>(model::in(&Material::courseId, ids)).order_by(&Material::createdAt, model::Order::Desc)))
    materials[*material.courseId].push_back(std::move(material));
  std::unordered_map<std::string, std::vector<Quiz>> quizzes;
  for (auto& quiz : model::quizzes(services.store.database()).find_many(
           model::Query<Quiz>(model::in(&Quiz::courseId, ids)).order_by(&Quiz::createdAt, model::Order::Desc)))
    quizzes[*quiz.courseId].push_back(std::move(quiz));
  boost::json::array out;
  out.reserve(courses.size());
  for (const auto& course : courses) {
    auto json = course.to_json();
    json["enrollments"] = rows_of(enrollments, course.id);
    json["materials"] = rows_of(materials, course.id);
    json["quizzes"] = rows_of(quizzes, course.id);
    out.push_back(std::move(json));
  }
  return http::json_response(200, out);
}

// Adds PUT to the path whose GET and POST come from register_courses.
void register_course_updates(http::Router& router, Services& services) {
  router.route("/api/courses")
      .put(endpoint(services, {.log_message = "Error updating course:"}, update_course));
}

}  // namespace tavrel::api
