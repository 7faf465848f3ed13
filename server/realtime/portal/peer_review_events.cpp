// Peer review: "submit-peer-review" is checked and stored as a review by the signed-in user (never of their
// own work, once per piece of work); every client showing peer review hears "peer-review-submitted" and
// reloads. The answer tells the sender whether the review was stored.
#include "domain/peer_review.hpp"
#include "model/store.hpp"
#include "realtime/portal/member.hpp"

namespace tavrel::realtime::portal {

namespace json = boost::json;
namespace peer_review = domain::peer_review;

namespace {

void answer_refused(const socket::Ack& ack, std::string_view error) {
  if (ack) ack({json::array{json::object{{"ok", false}, {"error", error}}}, {}});
}

}  // namespace

void register_peer_review_events(Portal& portal, const socket::SocketPtr& socket) {
  // Peer-review pages present only a user id; canvases add a group, study rooms a name.
  const auto& auth = socket->auth();
  if (joins_lists_by_handshake(socket) && !auth.contains("groupId") && !auth.contains("userName")) {
    socket->join(kPeerReviewRoom);
  }

  socket->on("submit-peer-review", [&portal](const socket::SocketPtr& socket, socket::Message message,
                                             const socket::Ack& ack) {
    const auto* payload = payload_of(message);
    auto review = payload ? peer_review::parse_review(*payload) : std::nullopt;
    if (!review) {
      drop(socket, "submit-peer-review", "malformed review");
      return answer_refused(ack, "Invalid review");
    }
    const auto& member = member_of(socket);
    if (member.role != "STUDENT") return answer_refused(ack, "Only students can review");
    off_thread(
        portal, socket, "peer review",
        [&store = portal.store, reviewer = member.user_id, review = std::move(*review)] {
          return peer_review::submit_review(store, reviewer, review);
        },
        [&portal, ack](std::variant<model::ReviewRecord, peer_review::Refused> outcome) {
          if (auto* refused = std::get_if<peer_review::Refused>(&outcome)) {
            return answer_refused(ack, peer_review::refusal_text(*refused));
          }
          const auto& stored = std::get<model::ReviewRecord>(outcome);
          // Who wrote it is not announced: anonymous reviews stay anonymous.
          portal.nsp.emit_to(kPeerReviewRoom, "peer-review-submitted",
                             json::array{json::object{{"submissionId", stored.submissionId},
                                                      {"reviewId", stored.id},
                                                      {"rating", stored.rating}}});
          if (ack) ack({json::array{json::object{{"ok", true}, {"review", model::entity_json(stored)}}}, {}});
        });
  });
}

}  // namespace tavrel::realtime::portal
