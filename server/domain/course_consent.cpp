/*
 * Every path that enrolls a student runs one locking transaction that takes the student's user row
 * first, checks the current state under that lock, and then enrolls, invites or refuses. Those
 * paths meet in enroll_now, which writes the enrollment, clears the invitation and notifies the
 * student through the same transaction. The transaction body fills an EnrollmentResult captured by
 * reference, so a refusal is a normal return and not an exception. Declining an invitation and
 * renewing a join code take no student lock: the first relies on a conditional update, the second
 * on the unique key and a new draw.
 */
#include "domain/course_consent.hpp"

#include "base/random_text.hpp"
#include "model/relations.hpp"
#include "notifications/notify.hpp"

namespace tavrel::domain {

namespace {

using model::CourseEnrollment;
using model::CourseInvitation;

// Unambiguous letters and digits: 8 of them are 40 bits, and guessing is limited per student and day.
constexpr std::string_view kJoinCodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr std::size_t kJoinCodeLength = 8;

// Counts rows of whatever status, so an enrollment that is no longer "active" still blocks a
// second one. The answer holds until the write only because callers have locked the student's row.
bool already_enrolled(model::Repositories& tx, const std::string& course_id, const std::string& student_id) {
  return tx.courseEnrollment().count(
             model::Query<CourseEnrollment>(model::eq(&CourseEnrollment::courseId, course_id) &&
                                            model::eq(&CourseEnrollment::studentId, student_id))) > 0;
}

// Finds the invitation in whatever state it is, pending or declined, and leaves it to the caller
// to tell them apart.
std::optional<CourseInvitation> course_invitation_of(model::Repositories& tx, const std::string& course_id,
                                                     const std::string& student_id) {
  auto found =
      model::courseInvitations(tx.database())
          .find_many(model::Query<CourseInvitation>(model::eq(&CourseInvitation::courseId, course_id) &&
                                                    model::eq(&CourseInvitation::studentId, student_id)));
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

// Enrolls the student (the caller checked that they may be) and settles any invitation to the course.
CourseEnrollment enroll_now(model::Repositories& tx, const model::Course& course,
                            const std::string& student_id, const std::optional<std::string>& notes) {
  CourseEnrollment enrollment;
  enrollment.courseId = course.id;
  enrollment.studentId = student_id;
  enrollment.status = "active";
  enrollment.notes = notes;
  // The row returned by create replaces the local one, so the caller receives the enrollment as
  // the store gave it back.
  enrollment = tx.courseEnrollment().create(enrollment);
  // Matches by course and student, not by invitation id, because the student may have come in by
  // join code or through an administrator. A declined invitation goes as well as a pending one.
  model::courseInvitations(tx.database())
      .remove_many(model::Query<CourseInvitation>(model::eq(&CourseInvitation::courseId, course.id) &&
                                                  model::eq(&CourseInvitation::studentId, student_id)));
  notifications::notify(tx, notifications::enrolled_in_course(student_id, course.title));
  return enrollment;
}

EnrollmentResult refusal_of(ConsentRefused why) {
  EnrollmentResult out;
  out.refused = why;
  return out;
}

}  // namespace

// Both conditions count: a teacherId left on an account whose role is not STUDENT gives no rights.
bool is_responsible_teacher(const model::User& student, const std::string& teacher_id) {
  return student.role == "STUDENT" && student.teacherId && *student.teacherId == teacher_id;
}

// The order of the checks decides the answer. An existing enrollment is refused even for an
// administrator, and an earlier invitation, declined or not, stops only actors who may not enroll
// directly.
EnrollmentResult enroll_or_invite(model::Store& store, const model::Course& course,
                                  const model::User& student, const Actor& actor,
                                  const std::optional<std::string>& notes) {
  EnrollmentResult out;
  store.transaction(
      [&](model::Repositories& tx) {
        // The student's row is read under lock (every enrolling transaction takes it first): an
        // assignment changed meanwhile is seen, and two enrollments of the student never interleave.
        auto current = tx.user().find_for_update(student.id);
        // The account can be gone by the time the lock is taken, although the caller still holds a
        // copy of it.
        if (!current) {
          out = refusal_of(ConsentRefused::NotAStudent);
          return;
        }
        if (already_enrolled(tx, course.id, student.id)) {
          out = refusal_of(ConsentRefused::AlreadyEnrolled);
          return;
        }
        // Tests the locked row and not the `student` argument, which may have been loaded before
        // the responsible teacher changed.
        if (actor.admin || is_responsible_teacher(*current, actor.id)) {
          out.enrollment = enroll_now(tx, course, student.id, notes);
          return;
        }
        // A declined invitation stays stored, and that row is what keeps the student from being
        // invited to this course again. Any other status counts as still waiting for an answer.
        if (auto existing = course_invitation_of(tx, course.id, student.id)) {
          out = refusal_of(existing->status == model::kInvitationDeclined ? ConsentRefused::Declined
                                                                          : ConsentRefused::AlreadyInvited);
          return;
        }
        CourseInvitation invitation;
        invitation.courseId = course.id;
        invitation.studentId = student.id;
        invitation.invitedBy = actor.id;
        out.invitation = model::courseInvitations(tx.database()).create(invitation);
        notifications::notify(tx, notifications::invited_to_course(student.id));
      },
      model::TransactionMode::Locking);
  return out;
}

EnrollmentResult accept_invitation(model::Store& store, const std::string& invitation_id,
                                   const std::string& student_id) {
  EnrollmentResult out;
  store.transaction(
      [&](model::Repositories& tx) {
        // The student's row first, as every enrolling transaction locks it: they run one at a time.
        tx.user().find_for_update(student_id);
        auto invitation = model::courseInvitations(tx.database()).find_for_update(invitation_id);
        // An unknown id, another student's invitation and one already declined all get the same
        // answer, so the reply does not reveal whether a foreign id exists.
        if (!invitation || invitation->studentId != student_id ||
            invitation->status != model::kInvitationPending) {
          out = refusal_of(ConsentRefused::NoInvitation);
          return;
        }
        auto course = tx.course().find(invitation->courseId);
        if (!course) {
          out = refusal_of(ConsentRefused::NoInvitation);
          return;
        }
        out.course = *course;
        if (already_enrolled(tx, course->id, student_id)) {
          // The invitation has nothing left to grant, so it is removed although the call ends in a
          // refusal; enroll_now, which would otherwise clear it, is not reached.
          model::courseInvitations(tx.database()).remove(invitation->id);
          out = refusal_of(ConsentRefused::AlreadyEnrolled);
          return;
        }
        out.enrollment = enroll_now(tx, *course, student_id, std::nullopt);
      },
      model::TransactionMode::Locking);
  return out;
}

ConsentRefused decline_invitation(model::Store& store, const std::string& invitation_id,
                                  const std::string& student_id) {
  // One conditional statement: only the student's own pending invitation changes.
  const auto changed = store.database().execute(
      {"UPDATE course_invitations SET status = :p0 WHERE id = :p1 AND student_id = :p2 AND status = :p3",
       {std::string(model::kInvitationDeclined), invitation_id, student_id,
        std::string(model::kInvitationPending)}});
  // No changed row means the invitation is missing, belongs to someone else or is no longer
  // pending, so declining twice gives None and then NoInvitation.
  return changed > 0 ? ConsentRefused::None : ConsentRefused::NoInvitation;
}

EnrollmentResult join_with_code(model::Store& store, const std::string& code, const model::User& student) {
  if (student.role != "STUDENT") return refusal_of(ConsentRefused::NotAStudent);
  EnrollmentResult out;
  store.transaction(
      [&](model::Repositories& tx) {
        // Called for the lock alone; the returned row is not used.
        tx.user().find_for_update(student.id);
        std::optional<model::Course> course;
        // An empty code is refused as BadCode without a lookup.
        if (!code.empty()) course = tx.course().find_by(&model::Course::joinCode, code);
        if (!course) {
          out = refusal_of(ConsentRefused::BadCode);
          return;
        }
        out.course = *course;
        if (already_enrolled(tx, course->id, student.id)) {
          // Sets only the reason, so out.course stays filled for the caller. Assigning refusal_of
          // here, as the branches above do, would clear it.
          out.refused = ConsentRefused::AlreadyEnrolled;
          return;
        }
        out.enrollment = enroll_now(tx, *course, student.id, std::nullopt);
      },
      model::TransactionMode::Locking);
  return out;
}

std::string renew_join_code(model::Store& store, const std::string& course_id) {
  // A clash with another course's code (one in 2^40) is met by the unique key: draw again.
  for (int attempt = 0;; ++attempt) {
    const auto code = random_text(kJoinCodeLength, kJoinCodeAlphabet);
    try {
      store.course().update_where({model::set(&model::Course::joinCode, std::optional<std::string>(code))},
                                  model::eq(&model::Course::id, course_id));
      return code;
    } catch (const model::UniqueViolation&) {
      // Clashes on attempts 0, 1 and 2 lead to a new draw; the fourth passes the UniqueViolation
      // on to the caller.
      if (attempt >= 3) throw;
    }
  }
}

}  // namespace tavrel::domain
