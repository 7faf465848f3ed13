/*
 * Lists the mentors and books sessions with them, both straight from the store. The list is put
 * together from three bulk queries (profiles, names, sessions) joined in memory by user id, so the
 * number of store queries stays the same however many mentors there are. A request passes through
 * a chain of checks, the ones that need no store first, and the first one that fails decides the
 * status and text of the refusal. Only a request that passes them all reaches the insert.
 */
#include "domain/mentoring.hpp"

#include <algorithm>
#include <map>

#include "model/relations.hpp"
#include "model/time.hpp"

namespace tavrel::domain::mentoring {

namespace json = boost::json;
using model::MentoringSession;
using model::MentorProfile;

// Oldest profiles come first, so past kMaxListedMentors it is the newest mentors that are left
// out.
json::array mentors_json(model::Store& store, const OnlineUsers& online) {
  auto& db = store.database();
  auto profiles =
      model::mentorProfiles(db).find_many(model::Query<MentorProfile>()
                                              .order_by(&MentorProfile::createdAt, model::Order::Asc)
                                              .limit(kMaxListedMentors));
  json::array out;
  if (profiles.empty()) return out;
  const auto ids = model::pluck(profiles, &MentorProfile::userId);
  std::map<std::string, std::string> names;
  for (const auto& user :
       store.user().find_many(model::Query<model::User>(model::in(&model::User::id, ids)))) {
    names[user.id] = user.name.value_or("");
  }
  std::map<std::string, int> held;
  // Every status but "cancelled" counts towards the total, whether or not the session has taken
  // place yet.
  for (const auto& s : model::mentoringSessions(db).find_many(
           model::Query<MentoringSession>(model::in(&MentoringSession::mentorId, ids) &&
                                          model::ne(&MentoringSession::status, std::string("cancelled"))))) {
    ++held[s.mentorId];
  }
  for (const auto& p : profiles) {
    // Indexing the maps yields an empty name for a user that was not found and 0 for a mentor
    // without sessions. With Redis shared, is_online can cost a round trip for each mentor who is
    // not connected to this process.
    out.push_back(json::object{{"id", p.userId},
                               {"name", names[p.userId]},
                               {"subjects", json::value_from(p.subjects)},
                               {"grade", p.grade},
                               {"rating", 0},
                               {"totalSessions", held[p.userId]},
                               {"bio", p.bio},
                               {"availability", json::value_from(p.availability)},
                               {"isOnline", online.is_online(p.userId)}});
  }
  return out;
}

std::variant<MentoringSession, std::pair<unsigned, std::string>> request_session(
    model::Store& store, const std::string& mentee_id, const SessionRequest& request) {
  using Refusal = std::pair<unsigned, std::string>;
  if (request.mentorId == mentee_id) return Refusal{400, "You cannot request a session with yourself"};
  if (request.duration != 30 && request.duration != 45 && request.duration != 60)
    return Refusal{400, "duration must be 30, 45 or 60 minutes"};
  auto& db = store.database();
  auto profile = model::mentorProfiles(db).find_first(
      model::Query<MentorProfile>(model::eq(&MentorProfile::userId, request.mentorId)));
  if (!profile) return Refusal{404, "Mentor not found"};
  const auto offers = [](const model::StringList& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
  };
  // An empty subject skips this check and is stored as it is.
  if (!request.subject.empty() && !offers(profile->subjects, request.subject))
    return Refusal{400, "The mentor does not offer this subject"};
  if (request.preferredTime.empty()) return Refusal{400, "preferredTime is required"};
  // The time is compared as text, so the same instant written in another form than the mentor's
  // slot is refused.
  if (!offers(profile->availability, request.preferredTime))
    return Refusal{400, "The mentor does not offer this time"};
  // Slots are fixed moments and stay in the profile after they pass, so an offered one can still
  // be too late. Text that does not parse gets the same refusal.
  auto when = model::parse_iso8601(request.preferredTime);
  if (!when || *when <= model::now()) return Refusal{400, "This time has already passed"};
  MentoringSession session;
  session.mentorId = request.mentorId;
  session.menteeId = mentee_id;
  session.subject = request.subject;
  session.topic = request.topic;
  session.preferredTime = request.preferredTime;
  session.scheduledAt = *when;
  session.duration = request.duration;
  session.notes = request.notes;
  return model::mentoringSessions(db).create(session);
}

}  // namespace tavrel::domain::mentoring
