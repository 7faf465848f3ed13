/*
 * Lists and adds the posts of a course's forum. Posts hang on a forum row rather than on the
 * course itself, so reading goes through every forum with the course's id, while writing picks one
 * through forum_of, which creates it when there is none. Both handlers require a session before
 * they touch the course.
 */
#include "api/course-forum/course_forum.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/page.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/courses/course_access.hpp"
#include "api/courses/course_fields.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::CourseForum;
using model::CourseForumMessage;

http::Response list_posts(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto course = readable_course_from_query(services, ctx, session);
  const auto page = page_request(ctx, kDefaultPageSize);
  // Posts of every forum of the course, oldest first: should two first posts have raced and created two
  // forums, no post goes missing.
  auto posts = services.store.courseForumMessage().find_many(
      paged(model::Query<CourseForumMessage>(model::in_related(&CourseForumMessage::forumId, &CourseForum::id,
                                                               model::eq(&CourseForum::courseId, course.id))),
            &CourseForumMessage::createdAt, model::Order::Asc, page));
  auto res = http::json_response(200, model::to_json_array(posts));
  // Must name the same column as paged() above, as the cursor holds that column's value from the
  // last row.
  set_next_cursor(res, page, posts, &CourseForumMessage::createdAt);
  return res;
}

CourseForum forum_of(Services& services, const std::string& course_id) {
  // Ordering by id makes the choice repeatable: of two forums for one course, the same one is
  // picked each time.
  auto forum = services.store.courseForum().find_first(
      model::Query<CourseForum>(model::eq(&CourseForum::courseId, course_id)).order_by(&CourseForum::id));
  if (forum) return std::move(*forum);
  CourseForum fresh;
  fresh.courseId = course_id;
  fresh.title = "Forum";
  // The created row is returned, not `fresh`, because the caller needs the id and none is set
  // here.
  return services.store.courseForum().create(fresh);
}

http::Response add_post(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx, Language::Slovenian);
  // Runs before the values below are dereferenced, and gives one message whichever field is
  // missing.
  for (auto name : {"courseId", "title", "content"})
    if (body.field(name).missing()) refuse(400, "Manjkajoči podatki.");
  CourseForumMessage post;
  const std::string course_id = *body.id("courseId");
  post.title = *body.text("title", kMaxTitleLength);
  post.content = *body.text("content", kMaxForumContentLength);
  // Comes before forum_of, which may write: a caller without the right must not leave a new forum
  // behind.
  auto course = require_course_right(services, session, course_id, CourseRight::Read);
  post.forumId = forum_of(services, course.id).id;
  post.userId = session.user.id;
  post = services.store.courseForumMessage().create(post);
  return http::json_response(201, post.to_json());
}

}  // namespace

void register_course_forum(http::Router& router, Services& services) {
  router.route("/api/course-forum")
      .method_not_allowed(http::MethodNotAllowed::kSlovenian)
      .get(endpoint(services, {.error = "Napaka pri pridobivanju foruma."}, list_posts))
      .post(endpoint(services, {.error = "Napaka pri dodajanju sporočila."}, add_post));
}

}  // namespace tavrel::api
