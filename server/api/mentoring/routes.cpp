/*
 * Lets students offer themselves as mentors and request sessions, and lists mentors and sessions.
 * Handlers turn the JSON body into a profile or a SessionRequest under length and range limits;
 * the profile is written here, while the decision on a request is left to
 * mentoring::request_session. Offering, stopping and requesting need the STUDENT role; both lists
 * need just a session.
 */
#include "api/mentoring/routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "domain/mentoring.hpp"
#include "model/time.hpp"

namespace tavrel::api {

namespace json = boost::json;
namespace mentoring = domain::mentoring;
using model::MentoringSession;
using model::MentorProfile;

namespace {

constexpr std::int64_t kMaxListedSessions = 200;

auth::Session require_student(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  if (session.user.role != "STUDENT") refuse(403, "Only students take part in mentoring");
  return session;
}

// A list of short texts from the body; missing is empty.
model::StringList text_list(const JsonBody& body, std::string_view name, std::size_t max_items,
                            bool iso_times = false) {
  model::StringList out;
  // A null pointer means there is no list to read, which gives an empty result. Whether empty is
  // allowed is the caller's matter: offer_mentoring refuses it for subjects and accepts it for
  // availability.
  const auto* items = body.array(name, max_items);
  if (!items) return out;
  for (const auto& item : *items) {
    // The string test comes first because as_string needs a string value. One bad item refuses the
    // entire field, and with iso_times an item must also parse as a date-time.
    if (!item.is_string() || item.as_string().empty() || item.as_string().size() > mentoring::kMaxShortText ||
        (iso_times && !model::parse_iso8601(item.as_string())))
      body.refuse_field(name, iso_times ? "a list of ISO 8601 date-times" : "a list of short texts");
    std::string text(item.as_string());
    // Drops repeats and keeps the first position: math, art, math becomes math, art. The search is
    // linear over the entries kept so far.
    if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
  }
  return out;
}

http::Response offer_mentoring(Services& services, http::RequestContext& ctx) {
  auto session = require_student(services, ctx);
  auto body = JsonBody::parse(ctx);
  // The profile is built from this body alone, so a PUT without grade or bio stores them as empty
  // rather than keeping the earlier text.
  MentorProfile profile;
  profile.userId = session.user.id;
  profile.subjects = text_list(body, "subjects", mentoring::kMaxSubjects);
  if (profile.subjects.empty()) refuse(400, "Choose at least one subject");
  profile.availability = text_list(body, "availability", mentoring::kMaxSlots, true);
  profile.grade = body.text("grade", mentoring::kMaxShortText).value_or("");
  profile.bio = body.text("bio", mentoring::kMaxLongText).value_or("");
  auto profiles = model::mentorProfiles(services.store.database());
  // An earlier offer is replaced, not added to: the new object takes over the id and createdAt of
  // the found row, so that update hits that row and its creation time survives.
  if (auto existing = profiles.find_by(&MentorProfile::userId, session.user.id)) {
    profile.id = existing->id;
    profile.createdAt = existing->createdAt;
    profiles.update(profile);
  } else {
    profiles.create(profile);
  }
  return http::json_response(
      200,
      json::object{{"mentors", mentoring::mentors_json(services.store, domain::OnlineUsers::of_process())}});
}

http::Response stop_mentoring(Services& services, http::RequestContext& ctx) {
  auto session = require_student(services, ctx);
  // The number of removed profiles is not looked at, so a student who had offered nothing gets the
  // same answer.
  model::mentorProfiles(services.store.database())
      .remove_many(model::Query<MentorProfile>(model::eq(&MentorProfile::userId, session.user.id)));
  return http::json_response(200, json::object{{"success", true}});
}

http::Response list_sessions(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto sessions =
      model::mentoringSessions(services.store.database())
          .find_many(model::Query<MentoringSession>(model::eq(&MentoringSession::menteeId, session.user.id) ||
                                                    model::eq(&MentoringSession::mentorId, session.user.id))
                         .order_by(&MentoringSession::scheduledAt, model::Order::Asc)
                         .limit(kMaxListedSessions));
  json::array out;
  for (const auto& s : sessions) out.push_back(entity_json(s));
  return http::json_response(200, json::object{{"sessions", std::move(out)}});
}

http::Response request_session(Services& services, http::RequestContext& ctx) {
  auto session = require_student(services, ctx);
  auto body = JsonBody::parse(ctx);
  mentoring::SessionRequest request;
  request.mentorId = body.required_text("mentorId", 64, "mentorId is required");
  request.subject = body.text("subject", mentoring::kMaxShortText).value_or("");
  request.topic = body.text("topic", mentoring::kMaxLongText).value_or("");
  request.preferredTime = body.text("preferredTime", mentoring::kMaxShortText).value_or("");
  // A missing duration becomes 30; a given one must lie between 1 and 24 * 60 = 1440, so the cast
  // to int loses nothing.
  request.duration = static_cast<int>(body.integer("duration", 1, 24 * 60).value_or(30));
  request.notes = body.text("notes", mentoring::kMaxLongText).value_or("");
  auto outcome = mentoring::request_session(services.store, session.user.id, request);
  // outcome holds either a status and message pair or the session. refuse does not return, so
  // std::get below is reached with a session in it.
  if (auto* refused = std::get_if<std::pair<unsigned, std::string>>(&outcome))
    refuse(refused->first, refused->second);
  return http::json_response(201,
                             json::object{{"session", entity_json(std::get<MentoringSession>(outcome))}});
}

}  // namespace

void register_mentoring(http::Router& router, Services& services) {
  // The lambda runs per request, after this function has returned, and holds services by
  // reference, so services must outlive the router.
  router.route("/api/mentoring/mentors")
      .get(endpoint(
          services, {.log_message = "Error fetching mentors:"}, [&services](http::RequestContext& ctx) {
            // The returned session is dropped; the call is there to refuse callers without one.
            require_session(services, ctx);
            return http::json_response(
                200, json::object{{"mentors", mentoring::mentors_json(services.store,
                                                                      domain::OnlineUsers::of_process())}});
          }));
  router.route("/api/mentoring/mentors/me")
      .put(endpoint(services, {.log_message = "Error saving a mentor offer:"}, offer_mentoring))
      .del(endpoint(services, {.log_message = "Error removing a mentor offer:"}, stop_mentoring));
  router.route("/api/mentoring/sessions")
      .get(endpoint(services, {.log_message = "Error fetching mentoring sessions:"}, list_sessions))
      .post(endpoint(services, {.log_message = "Error requesting a mentoring session:"}, request_session));
}

}  // namespace tavrel::api
