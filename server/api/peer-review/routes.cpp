/*
 * Lists work shared for peer review and lets students add to it. Both handlers require a session
 * and shape their output with submissions_json, passing the caller's id, so a new submission comes
 * back in the same form as a listed one. Input is checked in full before the one write to the
 * store.
 */
#include "api/peer-review/routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/page.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "domain/peer_review.hpp"
#include "domain/study_rooms.hpp"
#include "model/time.hpp"

namespace tavrel::api {

namespace json = boost::json;
namespace peer_review = domain::peer_review;
using model::PeerSubmission;

namespace {

http::Response list_submissions(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto page = page_request(ctx, kDefaultPageSize);
  // Newest first; `limit` and `cursor` give a window of the list.
  auto submissions = model::peerSubmissions(services.store.database())
                         .find_many(paged(model::Query<PeerSubmission>(), &PeerSubmission::submittedAt,
                                          model::Order::Desc, page));
  auto res = http::json_response(
      200, json::object{
               {"submissions", peer_review::submissions_json(services.store, submissions, session.user.id)}});
  // The cursor must be built from the same page request and the same sort field as the query
  // above, or the next window would not continue where this one ends.
  set_next_cursor(res, page, submissions, &PeerSubmission::submittedAt);
  return res;
}

http::Response share_work(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  // Only sharing is limited to students; listing is open to any signed-in user.
  if (session.user.role != "STUDENT") refuse(403, "Only students can share work for review");
  auto body = JsonBody::parse(ctx);
  PeerSubmission submission;
  // The author comes from the session and never from the body, so nobody can share work in another
  // user's name.
  submission.authorId = session.user.id;
  submission.title = domain::study_rooms::trimmed(
      body.required_text("title", peer_review::kMaxTitleLength, "Title is required"));
  // Checked again after trimming, because a title of blanks alone becomes empty only then.
  if (submission.title.empty()) refuse(400, "Title is required");
  submission.description = body.text("description", peer_review::kMaxDescriptionLength).value_or("");
  submission.content = body.text("content", peer_review::kMaxContentLength).value_or("");
  // A missing type counts as "assignment"; a given one must still be on the list checked next.
  submission.type = body.text("type", 20).value_or("assignment");
  if (!peer_review::is_submission_type(submission.type))
    body.refuse_field("type", "one of assignment, project, quiz, essay");
  if (auto due = body.text("dueDate", 40)) {
    // The parse result goes straight into the optional field, so an empty dueDate here means the
    // text was unreadable, and it is refused before anything is stored. Without a dueDate in the
    // body the field stays empty and is accepted.
    submission.dueDate = model::parse_iso8601(*due);
    if (!submission.dueDate) body.refuse_field("dueDate", "an ISO 8601 date-time");
  }
  // The stored row replaces the local one, so the answer below is built from what the store
  // returned.
  submission = model::peerSubmissions(services.store.database()).create(submission);
  // One submission goes in as a list of one, so element 0 is its JSON.
  auto listed = peer_review::submissions_json(services.store, {submission}, session.user.id);
  return http::json_response(201, json::object{{"submission", listed.at(0)}});
}

}  // namespace

void register_peer_review(http::Router& router, Services& services) {
  router.route("/api/peer-review/submissions")
      .get(endpoint(services, {.log_message = "Error fetching peer-review submissions:"}, list_submissions))
      .post(endpoint(services, {.log_message = "Error sharing work for peer review:"}, share_work));
}

}  // namespace tavrel::api
