// Peer review: "submit-peer-review" is checked and stored as a review by the signed-in user; every client
// showing peer review hears "peer-review-submitted" and reloads.
#include "model/store.hpp"
#include "realtime/portal/member.hpp"

namespace tavrel::realtime::portal {

namespace json = boost::json;

namespace {

constexpr std::size_t kMaxSubmissionIdLength = 128;
constexpr std::size_t kMaxCommentsLength = 5000;

std::optional<model::PeerReview> review_from(const json::object& payload, const std::string& reviewer_id) {
  auto submission = text_arg(payload, "submissionId", kMaxSubmissionIdLength);
  auto rating = payload.find("rating");
  if (!submission || rating == payload.end() || !rating->value().is_number()) return std::nullopt;
  const double stars = rating->value().to_number<double>();
  if (stars != static_cast<double>(static_cast<int>(stars)) || stars < 1 || stars > 5) return std::nullopt;
  std::string comments;
  if (auto it = payload.find("comments"); it != payload.end() && !it->value().is_null()) {
    auto text = text_arg(payload, "comments", kMaxCommentsLength, true);
    if (!text) return std::nullopt;
    comments = std::move(*text);
  }
  model::PeerReview review;
  review.submissionId = *submission;
  review.reviewerId = reviewer_id;
  review.rating = static_cast<int>(stars);
  review.comments = std::move(comments);
  return review;
}

}  // namespace

void register_peer_review_events(Portal& portal, const socket::SocketPtr& socket) {
  // Peer-review pages present only a user id; canvases add a group, study rooms a name.
  const auto& auth = socket->auth();
  if (!auth.contains("groupId") && !auth.contains("userName")) socket->join(kPeerReviewRoom);

  socket->on("submit-peer-review", [&portal](const socket::SocketPtr& socket, socket::Message message,
                                             const socket::Ack& ack) {
    const auto* payload = payload_of(message);
    auto review = payload ? review_from(*payload, member_of(socket).user_id) : std::nullopt;
    if (!review) {
      drop(socket, "submit-peer-review", "malformed review");
      if (ack) ack({json::array{json::object{{"ok", false}, {"error", "Invalid review"}}}, {}});
      return;
    }
    off_thread(
        portal, socket, "peer review", [&store = portal.store, review = std::move(*review)] {
          return store.peerReview().create(review);
        },
        [&portal, ack](model::PeerReview stored) {
          portal.nsp.emit_to(kPeerReviewRoom, "peer-review-submitted",
                             json::array{json::object{{"submissionId", stored.submissionId},
                                                      {"reviewId", stored.id},
                                                      {"rating", stored.rating}}});
          if (ack) ack({json::array{json::object{{"ok", true}, {"review", stored.to_json()}}}, {}});
        });
  });
}

}  // namespace tavrel::realtime::portal
