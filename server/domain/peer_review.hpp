#pragma once
// Peer review: work students share, and the reviews classmates write of it. Used by the JSON API (the
// list, sharing work) and the real-time channel (a review sent there). Every call blocks on the store.
#include <optional>
#include <string>
#include <variant>

#include <boost/json.hpp>

#include "model/peer_learning.hpp"
#include "model/store.hpp"

namespace tavrel::domain::peer_review {

inline constexpr std::size_t kMaxTitleLength = 200;
inline constexpr std::size_t kMaxDescriptionLength = 2000;
inline constexpr std::size_t kMaxContentLength = 50000;
inline constexpr std::size_t kMaxCommentsLength = 5000;
inline constexpr std::size_t kMaxListItems = 20;
inline constexpr std::size_t kMaxItemLength = 500;
inline constexpr std::size_t kMaxIdLength = 128;

// The kinds of work that may be shared.
bool is_submission_type(std::string_view type);

struct ReviewInput {
  std::string submissionId;
  int rating = 0;
  std::string comments;
  model::StringList strengths;
  model::StringList improvements;
  bool isAnonymous = false;
};

// A review as sent: `submissionId`, whole-number `rating` 1..5, optional `comments`, `strengths` and
// `improvements` (lists of texts; blank items are left out), `isAnonymous`. nullopt when malformed.
std::optional<ReviewInput> parse_review(const boost::json::object& payload);

enum class Refused { NoSuchSubmission, OwnSubmission, AlreadyReviewed };
// The error text a refusal is answered with.
std::string_view refusal_text(Refused refused);

// Stores the review by `reviewer_id`; a submission still pending becomes "reviewing".
std::variant<model::ReviewRecord, Refused> submit_review(model::Store& store, const std::string& reviewer_id,
                                                         const ReviewInput& input);

// The submissions (with their reviews, average and count) as `viewer_id` may see them: an anonymous
// review carries no reviewer for anyone but its writer.
boost::json::array submissions_json(model::Store& store,
                                    const std::vector<model::PeerSubmission>& submissions,
                                    const std::string& viewer_id);

}  // namespace tavrel::domain::peer_review
