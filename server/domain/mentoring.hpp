#pragma once
// Peer mentoring: students who offer to mentor subjects at times they choose, and the sessions other
// students ask them for. Blocking on the store: worker threads only.
#include <string>
#include <variant>

#include <boost/json.hpp>

#include "domain/online_users.hpp"
#include "model/peer_learning.hpp"
#include "model/store.hpp"

namespace tavrel::domain::mentoring {

inline constexpr std::size_t kMaxSubjects = 10;
inline constexpr std::size_t kMaxSlots = 20;
inline constexpr std::size_t kMaxShortText = 100;
inline constexpr std::size_t kMaxLongText = 2000;
inline constexpr std::size_t kMaxListedMentors = 500;

// The mentors, each with the name, sessions held and whether they are online now.
boost::json::array mentors_json(model::Store& store, const OnlineUsers& online);

// A session request as checked: it names a mentor other than the student, one of the mentor's subjects
// (or none), one of the mentor's offered times (required: the session is held then) in the future, and
// 30, 45 or 60 minutes.
struct SessionRequest {
  std::string mentorId;
  std::string subject;
  std::string topic;
  std::string preferredTime;
  int duration = 30;
  std::string notes;
};

// The stored session, or the 4xx status and error text it is refused with.
std::variant<model::MentoringSession, std::pair<unsigned, std::string>> request_session(
    model::Store& store, const std::string& mentee_id, const SessionRequest& request);

}  // namespace tavrel::domain::mentoring
