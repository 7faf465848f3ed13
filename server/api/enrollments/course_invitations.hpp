#pragma once
// Enrollment with consent: invitations a student accepts or declines, and course join codes. A teacher
// renews their course's code and shares it; a student who types it is enrolled. Refusals to students
// are Slovenian, as their dashboard shows them.
//
//   GET  /api/course-invitations              the caller's pending invitations (a student)
//   GET  /api/course-invitations?courseId=    a course's open and declined invitations (its teacher)
//   POST /api/course-invitations/{id}/accept  enrolls the student
//   POST /api/course-invitations/{id}/decline
//   POST /api/courses/join { code }           a student joins with a code (attempts limited per day)
//   POST /api/courses/{id}/join-code          a new code for the course, replacing the old one
#include "api/services.hpp"
#include "core/router.hpp"
#include "model/course_invitation.hpp"
#include "model/entities.hpp"

namespace tavrel::api {

// An invitation with `course` { id, title } and `student` { id, name, email }, and `invited`: true so
// that an answer of an enrolling endpoint tells an invitation from an enrollment.
boost::json::object invitation_json(const model::CourseInvitation& invitation, const model::Course& course,
                                    const model::User& student);

void register_course_invitations(http::Router& router, Services& services);

}  // namespace tavrel::api
