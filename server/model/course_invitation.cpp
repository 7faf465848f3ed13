/*
 * Maps CourseInvitation to the course_invitations table, through one Table built on the first
 * call, and gives its JSON form by handing the row and the caller's choice of JSON storage to
 * entity_json.
 */
#include "model/course_invitation.hpp"

namespace tavrel::model {

const Table<CourseInvitation>& CourseInvitation::table() {
  static const Table<CourseInvitation> t(
      "course_invitations",
      {column("id", &CourseInvitation::id), column("courseId", &CourseInvitation::courseId),
       column("studentId", &CourseInvitation::studentId), column("invitedBy", &CourseInvitation::invitedBy),
       column("status", &CourseInvitation::status), column("createdAt", &CourseInvitation::createdAt)},
      &CourseInvitation::createdAt);
  return t;
}

boost::json::object CourseInvitation::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}

}  // namespace tavrel::model
