/*
 * Stores a notification for a user and trims that user's older ones, and builds the ready-made
 * Slovenian messages that callers pass to notify. The builders only fill in a Message and touch no
 * storage; notify copies it into a row, creates it and then prunes, all through the store it is
 * given.
 */
#include "notifications/notify.hpp"

namespace tavrel::notifications {

model::Notification notify(model::Repositories& store, const Message& message) {
  model::Notification row;
  row.userId = message.userId;
  row.type = message.type;
  row.title = message.title;
  row.message = message.message;
  row.actionUrl = message.actionUrl;
  row.actionText = message.actionText;
  row = store.notification().create(row);
  // Keep the newest kKeptPerUser: drop what is older than the oldest of them.
  auto kept = store.notification().find_many(
      model::Query<model::Notification>(model::eq(&model::Notification::userId, message.userId))
          .order_by(&model::Notification::createdAt, model::Order::Desc)
          .offset(kKeptPerUser - 1)
          .limit(1));
  // Skipping 99 rows, newest first, yields the 100th newest. With 101 rows, the one older than it
  // goes; with fewer than 100 the result is empty and nothing is removed. The comparison is
  // strict, so rows sharing the 100th's createdAt stay.
  if (!kept.empty()) {
    store.notification().remove_many(model::Query<model::Notification>(
        model::eq(&model::Notification::userId, message.userId) &&
        model::lt(&model::Notification::createdAt, kept.front().createdAt)));
  }
  return row;
}

Message enrolled_in_course(const std::string& student_id, const std::string& course_title) {
  return {.userId = student_id,
          .type = "success",
          .title = "Vpisan v tečaj",
          .message = "Uspešno ste se vpisali v tečaj \"" + course_title + "\".",
          .actionUrl = "/dashboard/student?section=learning",
          .actionText = "Začni učenje"};
}

Message invited_to_course(const std::string& student_id) {
  return {.userId = student_id,
          .type = "info",
          .title = "Povabilo v tečaj",
          .message = "Prejeli ste povabilo v tečaj. Sprejmete ali zavrnete ga na svoji nadzorni plošči.",
          .actionUrl = "/dashboard/student?section=learning",
          .actionText = "Odpri povabila"};
}

// An empty teacher_name gives the title without a name. No action is set, so the message carries
// no link.
Message teacher_nudge(const std::string& student_id, const std::string& teacher_name, const std::string& text) {
  return {.userId = student_id,
          .type = "info",
          .title = teacher_name.empty() ? "Sporočilo učitelja" : "Sporočilo učitelja " + teacher_name,
          .message = text};
}

Message remedial_assigned(const std::string& student_id, const std::string& course_title,
                          const std::string& course_id) {
  return {.userId = student_id,
          .type = "warning",
          .title = "Dodatno delo",
          .message = "Učitelj vam je v tečaju \"" + course_title +
                     "\" dodelil dodatno vadbo. Preglejte gradiva tečaja in rešite praktični test.",
          .actionUrl = "/dashboard/student/courses/" + course_id,
          .actionText = "Odpri tečaj"};
}

}  // namespace tavrel::notifications
