#pragma once
// Sends a user a notification: stored for them and shown in their bell until they clear it. Used by the
// endpoints that act on another user's behalf (a teacher's nudge, an assigned test, an enrollment, a
// graded test). Call it inside the transaction of the change it reports, so both land or neither.
//
//   notify(tx, {.userId = student_id, .type = "info", .title = "Nova naloga", .message = "..."});
#include <optional>
#include <string>

#include "model/store.hpp"

namespace tavrel::notifications {

struct Message {
  std::string userId;
  std::string type = "info";  // "info", "success", "warning" or "error"
  std::string title;
  std::string message;
  std::optional<std::string> actionUrl{};
  std::optional<std::string> actionText{};
};

// A user keeps at most this many; older ones go when a new one arrives.
inline constexpr int kKeptPerUser = 100;

model::Notification notify(model::Repositories& store, const Message& message);

// The notice a student gets when they are enrolled in a course.
Message enrolled_in_course(const std::string& student_id, const std::string& course_title);

// The notice of an invitation into a course. It names no course: who may invite is not checked against
// the student's wishes, so nothing of the inviter's choosing goes into the bell; the student reads the
// invitation on their dashboard and accepts or declines it there.
Message invited_to_course(const std::string& student_id);

// A teacher's personal message to a student ("nudge").
Message teacher_nudge(const std::string& student_id, const std::string& teacher_name, const std::string& text);

// The notice a student gets when a teacher gives them extra work in a course.
Message remedial_assigned(const std::string& student_id, const std::string& course_title,
                          const std::string& course_id);

}  // namespace tavrel::notifications
