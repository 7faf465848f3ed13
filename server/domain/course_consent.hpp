#pragma once
// Who may put a student into a course. Enrollment gives the course's teacher sight of the student's
// work, so it needs the student's consent or their school's: an administrator enrolls anyone, a
// teacher enrolls directly only the students an administrator made them responsible for, and every
// other enrollment is an invitation the student accepts, or the student's own use of the course's join
// code. Each decision and its write are one locking transaction.
//
//   auto made = domain::enroll_or_invite(store, course, student, {caller_id, is_admin}, notes);
//   if (made.refused) ... else if (made.invitation) ... else made.enrollment
#include <optional>
#include <string>

#include "model/course_invitation.hpp"
#include "model/entities.hpp"
#include "model/store.hpp"

namespace tavrel::domain {

// Whether the administrators made `teacher_id` responsible for the student (the only way a teacher
// comes to manage a student: reading their profile, writing to them, linking observers).
bool is_responsible_teacher(const model::User& student, const std::string& teacher_id);

enum class ConsentRefused {
  None,
  AlreadyEnrolled,  // 409
  AlreadyInvited,   // 409: an invitation waits for the student's answer
  Declined,         // 409: the student declined this course's invitation
  NoInvitation,     // 404: no pending invitation of this student with that id
  BadCode,          // 404: no course has this join code
  NotAStudent,      // 403: only student accounts join courses with a code
};

struct Actor {
  std::string id;
  bool admin = false;
};

struct EnrollmentResult {
  ConsentRefused refused = ConsentRefused::None;
  std::optional<model::CourseEnrollment> enrollment;  // enrolled now
  std::optional<model::CourseInvitation> invitation;  // invited: enrolled when they accept
  std::optional<model::Course> course;                // the course joined (join code, acceptance)
};

// Enrolls the student when the actor may do so without asking, else invites them. The student's bell
// hears of an enrollment by its course's title, of an invitation without one.
EnrollmentResult enroll_or_invite(model::Store& store, const model::Course& course,
                                  const model::User& student, const Actor& actor,
                                  const std::optional<std::string>& notes);

// The student's answer to one of their pending invitations.
EnrollmentResult accept_invitation(model::Store& store, const std::string& invitation_id,
                                   const std::string& student_id);
ConsentRefused decline_invitation(model::Store& store, const std::string& invitation_id,
                                  const std::string& student_id);

// The student joins the course whose join code this is (in the form codes are made in).
EnrollmentResult join_with_code(model::Store& store, const std::string& code, const model::User& student);

// A new join code for the course, replacing the old one (which stops admitting at once).
std::string renew_join_code(model::Store& store, const std::string& course_id);

}  // namespace tavrel::domain
