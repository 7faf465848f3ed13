/*
 * Lets teachers and administrators list, create, look into and release students and give them
 * materials. Each handler first establishes the staff member, and those that act on one student
 * then pass the id from the path through require_managed_student before touching any data. The
 * staff member's role changes the outcome in several places: who a new student belongs to, which
 * materials are shown, and whether removal ends a link or deletes the account.
 */
#include "api/students/managed_student_routes.hpp"

#include <algorithm>
#include <cctype>

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"
#include "api/materials/material_draft.hpp"
#include "api/teacher/teacher_access.hpp"
#include "api/users/account_fields.hpp"
#include "api/users/accounts.hpp"
#include "auth/password.hpp"
#include "model/observer_link.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::Course;
using model::CourseEnrollment;
using model::Material;
using model::Query;

std::string lower_case(std::string text) {
  // The parameter is unsigned char because tolower is undefined for negative values, which the
  // bytes of non-ASCII letters can be where char is signed. The text is changed byte by byte.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

http::Response list_students(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  boost::json::array out;
  for (const auto& student : managed_students(services.store, staff)) out.push_back(student_summary(student));
  return http::json_response(200, out);
}

http::Response create_student(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto body = JsonBody::parse(ctx);
  const std::string email = lower_case(trim(body.required_text("email", kMaxEmailLength, "Email is required")));
  if (!is_valid_email(email)) refuse(400, "Invalid email format");
  const std::string name = trim(body.required_text("name", kMaxNameLength, "Name is required"));
  // A name of nothing but spaces becomes empty only through the trim, so it needs this second
  // check.
  if (name.empty()) refuse(400, "Name is required");
  // Unlike the name, the password is not trimmed, so spaces at its ends belong to it.
  const std::string password = body.required_text("password", kMaxPasswordLength, "Password is required");
  if (utf8_length(password) < kMinPasswordLength) refuse(400, "Password must be at least 6 characters");
  if (auto why = password_problem(password)) refuse(400, *why);
  // This gives the common case its answer before the password is hashed. It cannot replace the
  // catch below, because another request may take the address between this lookup and the insert.
  if (services.store.user().find_by_email(email)) refuse(409, "Email already in use");

  // A teacher's new student is theirs; an administrator's is nobody's until a teacher adds it.
  const auto teacher = staff.admin ? std::nullopt : std::optional<std::string>(staff.id());
  model::User student;
  try {
    // Only the hash is handed on to the account, not the password itself. A duplicate that slipped
    // past the lookup surfaces here as UniqueViolation and gets the same 409.
    student = create_account(services.store, email, name, "STUDENT", auth::hash_password(password), teacher);
  } catch (const model::UniqueViolation&) {
    refuse(409, "Email already in use");
  }
  auto json = student_summary(student);
  json["role"] = student.role;
  json["teacherId"] = student.teacherId ? boost::json::value(*student.teacherId) : boost::json::value(nullptr);
  return http::json_response(201, json);
}

http::Response student_profile(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto student = require_managed_student(services, staff, ctx.param("id"));
  // A student without a profile row yet shows empty statistics.
  auto row = services.store.studentProfile().find_by_student_id(student.id);
  // The default profile exists only in the answer and nothing is stored. It carries the student's
  // id like a real one, and its own id is sent as null so that a client can tell there is no row.
  model::StudentProfile profile = row.value_or(model::StudentProfile{});
  profile.studentId = student.id;
  auto json = profile.to_json();
  if (!row) json["id"] = nullptr;
  json["student"] = student_summary(student);
  return http::json_response(200, json);
}

// Materials given to the student by the caller (by anyone but the student, for an administrator).
http::Response student_materials(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto student = require_managed_student(services, staff, ctx.param("id"));
  Query<Material> query(model::eq(&Material::studentId, student.id));
  // This narrows the query on top of the student condition, so a teacher does not see what another
  // teacher gave the same student.
  query.where(staff.admin ? model::ne(&Material::teacherId, student.id) : model::eq(&Material::teacherId, staff.id()));
  auto materials = services.store.material().find_many(query.order_by(&Material::createdAt, model::Order::Desc));
  // The courses are fetched with one query for the whole list and then looked up by id, instead of
  // one query for each material.
  auto courses = model::index_by_id(
      services.store.course().find_many(model::in(&Course::id, model::pluck(materials, &Material::courseId))));
  boost::json::array out;
  for (const auto& material : materials) {
    auto json = material.to_json();
    if (material.courseId) {
      // A material whose course is not found is still listed, just without the course field, as is
      // one that has no course.
      if (auto it = courses.find(*material.courseId); it != courses.end())
        json["course"] = boost::json::object{{"id", it->second.id}, {"title", it->second.title}};
    }
    out.push_back(std::move(json));
  }
  return http::json_response(200, out);
}

http::Response assign_material(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto student = require_managed_student(services, staff, ctx.param("id"));
  // The draft is read only after the access checks, so a caller who may not manage the student is
  // refused before the upload is handled.
  auto draft = read_material_draft(ctx);
  draft.courseId.reset();  // a material given to one student belongs to no course
  Material material;
  // The giver and the receiver come from the session and the checked student, not from the draft.
  // An administrator is recorded as the giver in the same way as a teacher.
  material.teacherId = staff.id();
  material.studentId = student.id;
  material = save_material(services, std::move(draft), std::move(material), staff.id());
  return http::json_response(201, material.to_json());
}

// A teacher lets the student go: the link and the enrollments in the teacher's courses are removed,
// the account stays. Only administrators delete accounts.
http::Response remove_student(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto student = require_managed_student(services, staff, ctx.param("id"));
  // An administrator's request ends in this branch, so the steps below run for teachers only.
  if (staff.admin) {
    services.store.user().remove(student.id);
    return http::json_response(200, boost::json::object{{"message", "Student deleted"}});
  }
  // The steps share one transaction, so a failure in one cannot leave the student half released,
  // for example unlinked but still enrolled. Enrollments in other teachers' courses do not match
  // the condition and stay.
  services.store.transaction([&](model::Repositories& tx) {
    tx.courseEnrollment().remove_many(Query<CourseEnrollment>(
        model::eq(&CourseEnrollment::studentId, student.id) &&
        model::in_related(&CourseEnrollment::courseId, &Course::id, model::eq(&Course::teacherId, staff.id()))));
    // The teacher_id condition repeats the access check at the moment of writing: if the student
    // has meanwhile moved to another teacher, no row matches and the new link survives. The
    // statement is plain SQL, so it sets updated_at itself.
    tx.database().execute({"UPDATE users SET teacher_id = NULL, updated_at = :p0 WHERE id = :p1 AND teacher_id = :p2",
                           {model::to_ms(model::now()), student.id, staff.id()}});
    // The observer links the teacher made for the student end with the relationship.
    model::end_observer_links(tx.database(), student.id, {staff.id()});
  });
  return http::json_response(200, boost::json::object{{"message", "Student removed"}});
}

}  // namespace

void register_managed_students(http::Router& router, Services& services) {
  router.route("/api/students")
      .get(endpoint(services, {.log_message = "Error fetching students:"}, list_students))
      .post(endpoint(services, {.log_message = "Error creating student:"}, create_student));
  router.route("/api/students/{id}")
      .del(endpoint(services, {.log_message = "Error removing student:"}, remove_student));
  router.route("/api/students/{id}/profile")
      .get(endpoint(services, {.log_message = "Error fetching student profile:"}, student_profile));
  router.route("/api/students/{id}/materials")
      .takes_files()
      .get(endpoint(services, {.log_message = "Error fetching student materials:"}, student_materials))
      .post(endpoint(services, {.log_message = "Error assigning material:"}, assign_material));
}

}  // namespace tavrel::api
