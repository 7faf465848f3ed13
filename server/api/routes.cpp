/*
 * Gathers the API's route groups behind one call. register_all hands the same router and the same
 * services to each group's register function, which adds its own paths and handlers. Nothing is
 * returned, so a group that can't be set up can only report it by throwing, and the groups after
 * it are then not registered. A new group needs both its include and its call here.
 */
#include "api/routes.hpp"

#include "api/admin/admin_routes.hpp"
#include "api/course-analytics/course_analytics.hpp"
#include "api/course-forum/course_forum.hpp"
#include "api/course-members/course_members.hpp"
#include "api/courses/course_routes.hpp"
#include "api/enrollments/enrollment_routes.hpp"
#include "api/health/health.hpp"
#include "api/materials/material_routes.hpp"
#include "api/notifications/notification_routes.hpp"
#include "api/parent/observer_routes.hpp"
#include "api/parent/parent_routes.hpp"
#include "api/teacher-courses/teacher_courses.hpp"
#include "api/users/user_routes.hpp"
#include "api/study-rooms/routes.hpp"
#include "api/peer-review/routes.hpp"
#include "api/mentoring/routes.hpp"
#include "api/adaptive-learning/path_routes.hpp"
#include "api/ai/chat_routes.hpp"
#include "api/ai/query_routes.hpp"
#include "api/ai/settings_routes.hpp"
#include "api/analytics/progress_routes.hpp"
#include "api/flashcards/card_routes.hpp"
#include "api/flashcards/flashcard_routes.hpp"
#include "api/focus/music_routes.hpp"
#include "api/focus/focus_routes.hpp"
#include "api/groups/group_routes.hpp"
#include "api/students/assigned_test_routes.hpp"
#include "api/students/fake_test_routes.hpp"
#include "api/students/student_routes.hpp"
#include "api/course-tasks/course_task_routes.hpp"
#include "api/courses/teacher_course_view.hpp"
#include "api/enrollments/teacher_enrollments.hpp"
#include "api/quizzes/quiz_routes.hpp"
#include "api/students/managed_student_routes.hpp"
#include "api/teacher/teacher_test_routes.hpp"
#include "api/teacher/teacher_insight_routes.hpp"
#include "api/teacher/plagiarism_settings_routes.hpp"
#include "api/uploads/upload_routes.hpp"
#include "api/users/user_search.hpp"
#include "api/students/progress_routes.hpp"
#include "api/analytics/insight_routes.hpp"
#include "api/materials/material_view_routes.hpp"
#include "api/materials/video_routes.hpp"
#include "api/telemetry/telemetry_routes.hpp"

namespace tavrel::api {

// Call this once while the server is being set up. Handlers may keep a reference to `services`
// (those of the observer links do), so it must outlive the router.
void register_all(http::Router& router, Services& services) {
  register_health(router, services);
  register_users(router, services);
  register_admin(router, services);
  register_courses(router, services);
  register_enrollments(router, services);
  register_materials(router, services);
  register_course_analytics(router, services);
  register_course_forum(router, services);
  register_course_members(router, services);
  register_teacher_courses(router, services);
  register_study_rooms(router, services);
  // Adds GET and POST on the single path /api/peer-review/submissions.
  register_peer_review(router, services);
  register_mentoring(router, services);
  register_flashcards(router, services);
  register_flashcard_cards(router, services);
  register_focus(router, services);
  register_focus_music(router, services);
  register_groups(router, services);
  register_students(router, services);
  register_fake_tests(router, services);
  register_assigned_test_actions(router, services);
  register_analytics(router, services);
  register_adaptive_learning(router, services);
  register_ai_chat(router, services);
  // The teacher's workspace.
  register_course_updates(router, services);
  register_enrollment_changes(router, services);
  register_user_search(router, services);
  register_managed_students(router, services);
  register_course_tasks(router, services);
  // Serves students as well as staff: GET /api/quizzes answers each role differently, and only
  // POST is limited to staff.
  register_quizzes(router, services);
  register_teacher_tests(router, services);
  register_teacher_insights(router, services);
  register_plagiarism_settings(router, services);
  register_uploads(router, services);
  register_student_progress(router, services);
  register_analytics_insights(router, services);
  register_material_views(router, services);
  // Adds only /api/parent/students; the other paths under /api/parent come from the next call.
  register_parent(router, services);
  // Its paths lie under two prefixes, /api/parent/observer and /api/teacher/observer-links, so
  // look here too when changing the teacher's addresses. The four handlers share one ObserverLinks
  // object, made during this call from the session secret in the configuration, which therefore
  // has to be loaded by now.
  register_observer_links(router, services);
  // This group has both a fixed segment, read-all, and an {id} directly under /api/notifications;
  // keep the two apart when adding paths there.
  register_notifications(router, services);
  register_ai_queries(router, services);
  register_ai_settings(router, services);
  register_video_materials(router, services);
  register_telemetry(router, services);
}

}  // namespace tavrel::api
