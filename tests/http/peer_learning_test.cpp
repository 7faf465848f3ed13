// Peer review (shared work) and peer mentoring over HTTP: who may call, what is refused, what is kept.
#include <gtest/gtest.h>

#include <chrono>

#include "api_test_helpers.hpp"
#include "api_world.hpp"
#include "model/time.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::array;
using boost::json::object;
using boost::json::value;

namespace {

// Returns a pointer into the given list, or null when no item has the id. Callers that use the
// item afterwards must keep the list in a variable; passing a temporary is fine only where the
// result is merely tested.
const value* by_id(const value& list, const std::string& id) {
  for (const auto& item : list.as_array())
    if (item.at("id") == value(id)) return &item;
  return nullptr;
}

// A negative number gives a time in the past.
std::string in_hours(int hours) {
  return model::format_iso8601(model::now() + std::chrono::hours(hours));
}

TEST(PeerLearning, SignedOutCallersAreRefused) {
  // This client does not sign in, so it sends its requests without a session.
  HttpClient anonymous(ApiWorld::server().port());
  for (const auto& [verb, path] :
       std::vector<std::pair<http::Verb, std::string>>{{http::Verb::get, "/api/peer-review/submissions"},
                                                       {http::Verb::post, "/api/peer-review/submissions"},
                                                       {http::Verb::get, "/api/mentoring/mentors"},
                                                       {http::Verb::put, "/api/mentoring/mentors/me"},
                                                       {http::Verb::get, "/api/mentoring/sessions"},
                                                       {http::Verb::post, "/api/mentoring/sessions"}}) {
    // The same small body goes to each route, though it does not fit the mentoring ones. The
    // answer must still be 401, so the session is checked before the body.
    EXPECT_EQ(status_of(anonymous.post_json(path, object{{"title", "x"}}, verb)), 401u) << path;
  }
}

TEST(PeerLearning, SharedWorkIsCheckedAndListedWithItsAuthor) {
  auto ana = ApiWorld::account("STUDENT", "ana");
  auto teacher = ApiWorld::account("TEACHER", "teacher");
  // The title is valid, so the refusal comes from the teacher's role.
  EXPECT_EQ(status_of(teacher.http().post_json("/api/peer-review/submissions", object{{"title", "Work"}})),
            403u);
  // The bodies cover a missing title, one of blanks only, one of 201 characters, an unknown type,
  // a date that cannot be parsed and content that is not text.
  for (const auto& bad : std::vector<object>{{},
                                             {{"title", "   "}},
                                             {{"title", std::string(201, 'x')}},
                                             {{"title", "Work"}, {"type", "poem"}},
                                             {{"title", "Work"}, {"dueDate", "next week"}},
                                             {{"title", "Work"}, {"content", 42}}}) {
    EXPECT_EQ(status_of(ana.http().post_json("/api/peer-review/submissions", bad)), 400u) << serialize(bad);
  }
  auto shared =
      ana.http().post_json("/api/peer-review/submissions",
                           object{{"title", "Integrali"}, {"type", "quiz"}, {"dueDate", in_hours(48)}});
  ASSERT_EQ(status_of(shared), 201u);
  const auto id = text_of(body_of(shared).at("submission"), "id");
  // The list is read by the teacher, who may not share work but may see it. It is copied into a
  // variable because by_id points into it.
  auto list = body_of(teacher.http().get("/api/peer-review/submissions")).at("submissions");
  const auto* listed = by_id(list, id);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->at("authorId"), value(ana.id));
  EXPECT_EQ(listed->at("status"), value("pending"));
  EXPECT_EQ(listed->at("type"), value("quiz"));
  EXPECT_EQ(listed->at("reviewCount"), value(0));
  // Without any review the average is left out altogether instead of being reported as 0.
  EXPECT_FALSE(listed->as_object().contains("averageRating"));
}

TEST(PeerLearning, MentoringSessionsNeedAnOfferedFutureTimeOfAnotherStudent) {
  auto mentor = ApiWorld::account("STUDENT", "mentor");
  auto mentee = ApiWorld::account("STUDENT", "mentee");
  auto outsider = ApiWorld::account("STUDENT", "outsider");
  auto teacher = ApiWorld::account("TEACHER", "teacher");
  // Computed once and reused, because a booking must name one of the offered times, and a second
  // call could produce a different text.
  const auto later = in_hours(24);
  // The mentor offers this time as well, so that a booking for it is refused for being over and
  // not for being absent from the offer.
  const auto past = in_hours(-1);

  EXPECT_EQ(status_of(teacher.http().post_json("/api/mentoring/mentors/me",
                                               object{{"subjects", array{"Fizika"}}}, http::Verb::put)),
            403u);
  // An empty subject list, a subject that is not in an array, and an availability entry that is no
  // time are all refused.
  for (const auto& bad :
       std::vector<object>{{{"subjects", array{}}},
                           {{"subjects", "Fizika"}},
                           {{"subjects", array{"Fizika"}}, {"availability", array{"jutri"}}}}) {
    EXPECT_EQ(status_of(mentor.http().post_json("/api/mentoring/mentors/me", bad, http::Verb::put)), 400u)
        << serialize(bad);
  }
  // A past time does not make the profile invalid; it is accepted here and refused only on
  // booking.
  ASSERT_EQ(status_of(mentor.http().post_json("/api/mentoring/mentors/me",
                                              object{{"subjects", array{"Fizika", "Matematika"}},
                                                     {"grade", "3. letnik"},
                                                     {"availability", array{later, past}}},
                                              http::Verb::put)),
            200u);
  auto mentors = body_of(mentee.http().get("/api/mentoring/mentors")).at("mentors");
  const auto* listed = by_id(mentors, mentor.id);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->at("isOnline"), value(false));  // no real-time connection open
  EXPECT_EQ(listed->at("subjects"), value(array{"Fizika", "Matematika"}));

  // A complete booking that succeeds further down, so each refusal in between comes from the one
  // thing its row changes.
  const object valid{
      {"mentorId", mentor.id}, {"subject", "Fizika"}, {"preferredTime", later}, {"duration", 45}};
  // Copies the valid booking and overwrites the given fields: with({{"duration", 20}}) keeps
  // mentor, subject and time.
  auto with = [&](object change) {
    object body = valid;
    for (auto& [k, v] : change) body[k] = v;
    return body;
  };
  struct Case {
    Account* caller;
    object body;
    unsigned status;
  };
  // These run before the successful booking, so none of them can fail merely because the time is
  // already taken. An unknown mentor gives 404, the other refusals 400.
  for (const auto& [caller, body, status] :
       std::vector<Case>{{&mentor, valid, 400},                                   // oneself
                         {&mentee, with({{"mentorId", outsider.id}}), 404},       // not a mentor
                         {&mentee, with({{"subject", "Kemija"}}), 400},           // not offered
                         {&mentee, with({{"preferredTime", in_hours(5)}}), 400},  // not offered
                         {&mentee, with({{"preferredTime", past}}), 400},         // offered but passed
                         {&mentee, with({{"preferredTime", nullptr}}), 400},      // no time
                         {&mentee, with({{"duration", 20}}), 400}}) {
    EXPECT_EQ(status_of(caller->http().post_json("/api/mentoring/sessions", body)), status)
        << serialize(body);
  }
  auto made = mentee.http().post_json("/api/mentoring/sessions", valid);
  ASSERT_EQ(status_of(made), 201u);
  const auto session_id = text_of(body_of(made).at("session"), "id");

  // Both sides must see the session, the student who booked it and the mentor who was booked.
  EXPECT_TRUE(by_id(body_of(mentee.http().get("/api/mentoring/sessions")).at("sessions"), session_id));
  const auto mentor_sessions = body_of(mentor.http().get("/api/mentoring/sessions")).at("sessions");
  const auto* for_mentor = by_id(mentor_sessions, session_id);
  ASSERT_TRUE(for_mentor);
  // The time comes back as exactly the text that was sent.
  EXPECT_EQ(for_mentor->at("scheduledAt"), value(later));
  EXPECT_EQ(for_mentor->at("duration"), value(45));
  EXPECT_EQ(for_mentor->at("status"), value("scheduled"));
  // The outsider takes no part in the session, so it must be missing from that list.
  EXPECT_FALSE(by_id(body_of(outsider.http().get("/api/mentoring/sessions")).at("sessions"), session_id));
}

}  // namespace
