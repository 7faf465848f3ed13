/*
 * Checks reviews sent by clients, stores them and renders submissions for one viewer. parse_review
 * turns loose JSON into a ReviewInput or rejects it whole, and submit_review then applies the
 * rules that need the store inside one locking transaction. submissions_json loads all reviews and
 * names in bulk and joins them in memory, and it is there that anonymous reviewers are hidden. The
 * stored records always carry the reviewer, since the duplicate check depends on it.
 */
#include "domain/peer_review.hpp"

#include <algorithm>
#include <map>

#include "model/relations.hpp"
#include "model/time.hpp"

namespace tavrel::domain::peer_review {

namespace json = boost::json;
using model::PeerSubmission;
using model::ReviewRecord;

namespace {

// Counts code points, not bytes: continuation bytes in UTF-8 have the form 10xxxxxx, which the
// mask turns into 0x80, and they are skipped. An accented letter of two bytes counts as one.
std::size_t characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Blank means only spaces and the characters from tab to carriage return; an empty text is blank
// too.
bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// A list of short texts; absent or null is empty, anything else malformed is nullopt.
std::optional<model::StringList> text_list(const json::object& payload, std::string_view name) {
  auto it = payload.find(name);
  if (it == payload.end() || it->value().is_null()) return model::StringList{};
  // The bound applies to the list as sent, before blank items are dropped, so 21 items are refused
  // even if some are blank.
  if (!it->value().is_array() || it->value().as_array().size() > kMaxListItems) return std::nullopt;
  model::StringList out;
  for (const auto& item : it->value().as_array()) {
    if (!item.is_string() || characters(item.as_string()) > kMaxItemLength) return std::nullopt;
    // Texts that are kept are stored as sent, with any spaces around them.
    if (!blank(item.as_string())) out.emplace_back(item.as_string());
  }
  return out;
}

}  // namespace

bool is_submission_type(std::string_view type) {
  return type == "assignment" || type == "project" || type == "quiz" || type == "essay";
}

std::optional<ReviewInput> parse_review(const json::object& payload) {
  ReviewInput input;
  const auto* submission = payload.if_contains("submissionId");
  // The id is measured in bytes, unlike the texts below, which are measured in characters.
  if (!submission || !submission->is_string() || submission->as_string().empty() ||
      submission->as_string().size() > kMaxIdLength)
    return std::nullopt;
  input.submissionId = submission->as_string();
  const auto* rating = payload.if_contains("rating");
  if (!rating || !rating->is_number()) return std::nullopt;
  // Read as a double so that 4.0 is accepted just like 4.
  const double stars = rating->to_number<double>();
  if (stars != static_cast<double>(static_cast<int>(stars)) || stars < 1 || stars > 5) return std::nullopt;
  input.rating = static_cast<int>(stars);
  // Null counts as absent for the optional fields, here and below; a value of the wrong type
  // rejects the whole review instead of being ignored.
  if (const auto* comments = payload.if_contains("comments"); comments && !comments->is_null()) {
    if (!comments->is_string() || characters(comments->as_string()) > kMaxCommentsLength) return std::nullopt;
    input.comments = comments->as_string();
  }
  auto strengths = text_list(payload, "strengths");
  auto improvements = text_list(payload, "improvements");
  // An empty list is a valid result, so only nullopt, meaning malformed, stops here.
  if (!strengths || !improvements) return std::nullopt;
  input.strengths = std::move(*strengths);
  input.improvements = std::move(*improvements);
  if (const auto* anonymous = payload.if_contains("isAnonymous"); anonymous && !anonymous->is_null()) {
    if (!anonymous->is_bool()) return std::nullopt;
    input.isAnonymous = anonymous->as_bool();
  }
  return input;
}

std::string_view refusal_text(Refused refused) {
  switch (refused) {
    case Refused::NoSuchSubmission:
      return "Submission not found";
    case Refused::OwnSubmission:
      return "You cannot review your own submission";
    case Refused::AlreadyReviewed:
      return "You have already reviewed this submission";
  }
  // Reached only for a value outside the enum, since the cases above cover all of its names.
  return "Invalid review";
}

std::variant<ReviewRecord, Refused> submit_review(model::Store& store, const std::string& reviewer_id,
                                                  const ReviewInput& input) {
  // Starts as the refusal for a missing submission, so the early return below needs no assignment.
  // Each later path overwrites it before leaving the transaction.
  std::variant<ReviewRecord, Refused> outcome = Refused::NoSuchSubmission;
  // The submission stays locked from the checks to the insert, so one reviewer cannot slip in twice.
  store.transaction(
      [&](model::Repositories& tx) {
        auto submissions = model::peerSubmissions(tx.database());
        // A second request by the same reviewer waits here for the first to finish, and its count
        // below then includes the review just stored.
        auto submission = submissions.find_for_update(input.submissionId);
        if (!submission) return;
        if (submission->authorId == reviewer_id) {
          outcome = Refused::OwnSubmission;
          return;
        }
        if (model::reviewRecords(tx.database())
                .count(model::eq(&ReviewRecord::submissionId, input.submissionId) &&
                       model::eq(&ReviewRecord::reviewerId, reviewer_id)) > 0) {
          outcome = Refused::AlreadyReviewed;
          return;
        }
        ReviewRecord review;
        review.submissionId = input.submissionId;
        review.reviewerId = reviewer_id;
        review.rating = input.rating;
        review.comments = input.comments;
        review.strengths = input.strengths;
        review.improvements = input.improvements;
        review.isAnonymous = input.isAnonymous;
        // Keeps the record as create returns it, so the caller gets the stored form and not the
        // local draft.
        outcome = model::reviewRecords(tx.database()).create(review);
        // Only a pending submission moves on; any other status is left alone. The update shares
        // the transaction with the insert, so neither is kept without the other.
        if (submission->status == "pending") {
          submission->status = "reviewing";
          submissions.update(*submission);
        }
      },
      model::TransactionMode::Locking);
  return outcome;
}

// Makes one query for the reviews and one for the names, however many submissions are passed in,
// and keeps the order of the submissions.
json::array submissions_json(model::Store& store, const std::vector<PeerSubmission>& submissions,
                             const std::string& viewer_id) {
  json::array out;
  if (submissions.empty()) return out;
  // Sorted by creation here, and the grouping below keeps that order within each submission.
  auto reviews =
      model::reviewRecords(store.database())
          .find_many(model::Query<ReviewRecord>(model::in(&ReviewRecord::submissionId,
                                                          model::pluck(submissions, &PeerSubmission::id)))
                         .order_by(&ReviewRecord::createdAt, model::Order::Asc));
  // Authors and reviewers are looked up together, duplicates included. Anonymous reviewers are
  // among them, because their own reviews still show them their name.
  std::vector<std::string> people = model::pluck(submissions, &PeerSubmission::authorId);
  for (const auto& r : reviews) people.push_back(r.reviewerId);
  std::map<std::string, std::string> names;
  for (const auto& user :
       store.user().find_many(model::Query<model::User>(model::in(&model::User::id, people)))) {
    names[user.id] = user.name.value_or("");
  }
  // Holds pointers into reviews, which must not be changed or resized while this map is in use.
  std::map<std::string, std::vector<const ReviewRecord*>> by_submission;
  for (const auto& r : reviews) by_submission[r.submissionId].push_back(&r);

  for (const auto& s : submissions) {
    json::array listed;
    double total = 0;
    // Indexing gives an empty list for a submission without reviews, so the loop is skipped and
    // the item is still written.
    for (const auto* r : by_submission[s.id]) {
      // The writer of an anonymous review sees it with their own id and name; everyone else gets a
      // null id and "Anonymous". Both fields must depend on this flag, or one would give away what
      // the other hides.
      const bool hidden = r->isAnonymous && r->reviewerId != viewer_id;
      json::object review{{"id", r->id},
                          {"submissionId", r->submissionId},
                          {"reviewerId", hidden ? json::value(nullptr) : json::value(r->reviewerId)},
                          {"reviewerName", hidden ? "Anonymous" : names[r->reviewerId]},
                          {"rating", r->rating},
                          {"comments", r->comments},
                          {"strengths", json::value_from(r->strengths)},
                          {"improvements", json::value_from(r->improvements)},
                          {"isAnonymous", r->isAnonymous},
                          {"createdAt", model::format_iso8601(r->createdAt)},
                          {"helpful", r->helpful}};
      // Anonymous reviews count towards the average like the others.
      total += r->rating;
      listed.push_back(std::move(review));
    }
    json::object item{{"id", s.id},
                      {"title", s.title},
                      {"description", s.description},
                      {"authorId", s.authorId},
                      {"authorName", names[s.authorId]},
                      {"type", s.type},
                      {"content", s.content},
                      {"attachments", json::array{}},
                      {"submittedAt", model::format_iso8601(s.submittedAt)},
                      {"status", s.status},
                      {"reviewCount", listed.size()}};
    if (s.dueDate) item["dueDate"] = model::format_iso8601(*s.dueDate);
    // Left out when there are no reviews, which also avoids dividing by zero. Ratings 4, 5 and 5
    // give 14 / 3, about 4.67.
    if (!listed.empty()) item["averageRating"] = total / static_cast<double>(listed.size());
    // Moved only now, because the count and the average above still read the size of the list.
    item["reviews"] = std::move(listed);
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace tavrel::domain::peer_review
