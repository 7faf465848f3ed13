// Requests that race for the same row: a read that decides a write must hold under parallel callers,
// with exactly one winner and clear answers (never 500) for the others. Runs on SQLite, and on
// PostgreSQL when TAVREL_TEST_PG_URL is set.
#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <map>
#include <thread>
#include <vector>

#include "api_world.hpp"
#include "model/store.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::object;

namespace {

// Sends groups of requests together and checks both the answers and what was stored. A test
// prepares its accounts and rows one request at a time, wraps the competing requests in callables
// and hands them to all_at_once, which returns one answer per call in the order of the calls.
// Which request wins is left open, so the tests compare tallies from by_status, or a condition all
// answers must meet, and do not expect a particular winner. They then read the final state through
// the API or model::Store, because correct status codes alone would not reveal a lost or doubled
// write.
struct Answer {
  unsigned status = 0;
  std::string error;
};

// Sends every call at once (each on its own thread and connection) and collects the answers.
std::vector<Answer> all_at_once(const std::vector<std::function<http::Response()>>& calls) {
  // Sized up front so that thread i writes only slot i. That needs no lock, whereas appending from
  // several threads would be a data race.
  std::vector<Answer> answers(calls.size());
  // The latch counts one arrival per call. With eight calls, no thread gets past arrive_and_wait
  // until all eight have reached it, so thread start-up time does not spread the requests out.
  std::latch ready(static_cast<std::ptrdiff_t>(calls.size()));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // The index is captured by value because the loop goes on changing it. The other captures are
    // references to locals, which stay alive because the function joins its threads before
    // returning. An exception leaving this lambda would end the whole test process.
    threads.emplace_back([&, i] {
      ready.arrive_and_wait();
      auto res = calls[i]();
      answers[i] = {res.result_int(), error_of(res)};
    });
  }
  // Joining also makes the threads' writes to answers visible here, so it has to come before the
  // return.
  for (auto& t : threads) t.join();
  return answers;
}

// A status that did not occur has no entry, so comparing with {{200, 1}, {409, 7}} also fails on a
// single stray 500.
std::map<unsigned, int> by_status(const std::vector<Answer>& answers) {
  std::map<unsigned, int> out;
  for (const auto& a : answers) ++out[a.status];
  return out;
}

}  // namespace

// The host's own join takes one of the two seats, which leaves one seat for eight joiners: one 200
// and seven 409.
TEST(Concurrency, EightJoinersForTheLastSeatOfAStudyRoomSeatExactlyOne) {
  auto host = ApiWorld::account("STUDENT", "host");
  auto res = host.http().post_json("/api/study-rooms", object{{"name", "Zadnji sedež"}, {"maxParticipants", 2}});
  ASSERT_EQ(res.result_int(), 201u) << res.body();
  const std::string room_id = as_text(HttpClient::json(res).at("room").at("id"));
  ASSERT_EQ(host.http().post_json("/api/study-rooms/" + room_id + "/join", object{}).result_int(), 200u);

  std::vector<Account> joiners;
  // Accounts are made one after another before the race, so only the joins compete.
  for (int i = 0; i < 8; ++i) joiners.push_back(ApiWorld::account("STUDENT", "joiner"));
  std::vector<std::function<http::Response()>> calls;
  for (auto& joiner : joiners) {
    // The lambda owns a copy of the client, and mutable lets it change that copy, so no client is
    // shared between threads.
    calls.push_back([client = joiner.http(), room_id]() mutable {
      return client.post_json("/api/study-rooms/" + room_id + "/join", object{});
    });
  }
  auto answers = all_at_once(calls);
  EXPECT_EQ(by_status(answers), (std::map<unsigned, int>{{200, 1}, {409, 7}}));
  for (const auto& a : answers) {
    if (a.status == 409) {
      EXPECT_EQ(a.error, "Study room is full");
    }
  }

  auto rooms = HttpClient::json(host.http().get("/api/study-rooms")).at("rooms");
  // Host plus one winner make 2. A check and a write that could interleave would let the count
  // pass the maximum.
  EXPECT_EQ(find_by(rooms, "id", room_id).at("currentParticipants"), 2);
}

// The same six requests run twice. The first round may only create an invitation, the second may
// enroll directly because the teacher has by then been assigned to the student.
TEST(Concurrency, ParallelEnrollmentsOfOneAccountStoreOne) {
  auto teacher = ApiWorld::account("TEACHER", "teacher");
  auto student = ApiWorld::account("STUDENT", "student");
  auto admin = ApiWorld::account("ADMIN", "admin");
  auto res = teacher.http().post_json("/api/courses", object{{"title", "Fizika"}});
  const std::string course_id = as_text(HttpClient::json(res).at("id"));
  auto add_at_once = [&] {
    // The vector constructor copies one callable six times, each copy with its own client. The
    // student is captured by reference, which is fine because all_at_once joins its threads before
    // the lambda returns.
    std::vector<std::function<http::Response()>> calls(6, [client = teacher.http(), course_id, &student]() mutable {
      return client.post_json("/api/course-members", object{{"courseId", course_id}, {"email", student.email}});
    });
    return all_at_once(calls);
  };

  // Not the student's teacher: one invitation.
  auto answers = add_at_once();
  EXPECT_EQ(by_status(answers), (std::map<unsigned, int>{{202, 1}, {409, 5}}));
  EXPECT_EQ(HttpClient::json(student.http().get("/api/course-invitations")).as_array().size(), 1u);

  // Made responsible for the student: one enrollment, and the invitation is settled by it.
  ASSERT_EQ(assign_teacher(admin.http(), student, teacher.id).result_int(), 200u);
  // The invitation left from the first round must not block this one: a single 201 is still
  // expected, with five 409.
  answers = add_at_once();
  EXPECT_EQ(by_status(answers), (std::map<unsigned, int>{{201, 1}, {409, 5}}));
  for (const auto& a : answers) {
    if (a.status == 409) {
      EXPECT_EQ(a.error, "Uporabnik je že član tečaja.");
    }
  }
  auto members = HttpClient::json(teacher.http().get("/api/course-members?courseId=" + course_id));
  // Counts stored rows, since a second enrollment could exist even if only one request reported
  // success.
  EXPECT_EQ(members.as_array().size(), 1u);
  EXPECT_TRUE(HttpClient::json(student.http().get("/api/course-invitations")).as_array().empty());
}

// Unlike the races above, this one has no losers: the six submissions carry no key that marks them
// as repeats, so all of them count.
TEST(Concurrency, ParallelReviewsOfOneCardEachAdvanceItsScheduleAndEarnTheirPoints) {
  auto ana = ApiWorld::account("STUDENT", "reviewer");
  auto res = ana.http().post_json("/api/flashcards/decks", object{{"title", "Kemija"}});
  const std::string deck = as_text(HttpClient::json(res).at("id"));
  res = ana.http().post_json("/api/flashcards/decks/" + deck + "/cards", object{{"front", "H2O"}, {"back", "voda"}});
  ASSERT_EQ(res.result_int(), 201u) << res.body();
  const std::string review_id = as_text(HttpClient::json(res).at("reviewId"));

  std::vector<std::function<http::Response()>> calls(6, [client = ana.http(), review_id]() mutable {
    return client.post_json("/api/flashcards/review/submit", object{{"reviewId", review_id}, {"quality", 4}});
  });
  EXPECT_EQ(by_status(all_at_once(calls)), (std::map<unsigned, int>{{200, 6}}));

  // Each review started from the one before; the points of all six are on the day and in the totals.
  model::Store store({ApiWorld::server().database_url(), 1});
  // Two reviews that both started from the same old value would leave fewer than 6 repetitions.
  EXPECT_EQ(store.flashcardReview().find(review_id)->repetitions, 6);
  auto days = store.dailyActivity().find_many(model::eq(&model::DailyActivity::studentId, ana.id));
  // Parallel first activities could each create a row for the day, so exactly one row is required
  // before front() is read.
  ASSERT_EQ(days.size(), 1u);
  // Six reviews for 12 points is 2 per review. The day, the analytics and the profile keep
  // separate sums, so a lost addition in any one of them shows.
  EXPECT_EQ(days.front().pointsEarned, 12);
  EXPECT_EQ(store.userAnalytics().find_by_user_id(ana.id)->totalPoints, 12);
  EXPECT_EQ(store.studentProfile().find_by_student_id(ana.id)->totalPoints, 12);
}

// Four copies of an action race with one key. All must report success, while the stored effects
// must be those of a single action.
TEST(Concurrency, AStudyActionSentAgainWithItsIdIsRecordedOnce) {
  auto ana = ApiWorld::account("STUDENT", "offline");
  auto bor = ApiWorld::account("STUDENT", "offline");
  auto res = ana.http().post_json("/api/flashcards/decks", object{{"title", "Zgodovina"}});
  const std::string deck = as_text(HttpClient::json(res).at("id"));
  res = ana.http().post_json("/api/flashcards/decks/" + deck + "/cards", object{{"front", "1492"}, {"back", "Amerika"}});
  ASSERT_EQ(res.result_int(), 201u) << res.body();
  const std::string review_id = as_text(HttpClient::json(res).at("reviewId"));

  // A queued action goes again when the answer to its first attempt was lost: the repeats race it.
  struct Case {
    std::string path;
    object body;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"/api/focus/sessions", object{{"duration", 30}}, "focus-1"},
      {"/api/flashcards/review/submit", object{{"reviewId", review_id}, {"quality", 4}}, "review-1"},
  };
  // Takes the client by value, so each call works on its own copy and the callables below need not
  // be mutable.
  const auto post_keyed = [](HttpClient client, const std::string& path, const object& body, const std::string& key) {
    return client.request(http::Verb::post, path, boost::json::serialize(body),
                          {{"Content-Type", "application/json"}, {"Idempotency-Key", key}});
  };
  for (const auto& c : cases) {
    // The case is copied into the callable, while post_keyed is shared by reference and outlives
    // the threads.
    std::vector<std::function<http::Response()>> calls(
        4, [&post_keyed, client = ana.http(), c] { return post_keyed(client, c.path, c.body, c.key); });
    // Any success code is accepted, since the check does not tell the first attempt from a repeat.
    for (const auto& answer : all_at_once(calls)) EXPECT_LT(answer.status, 300u) << c.path << " " << answer.error;
  }
  // Keys are per user: another student's action with the same key is their own.
  EXPECT_EQ(post_keyed(bor.http(), "/api/focus/sessions", object{{"duration", 30}}, "focus-1").result_int(), 201u);
  // A key with a space in it is refused with 400, and the session count below shows that its
  // action was not recorded.
  EXPECT_EQ(post_keyed(ana.http(), "/api/focus/sessions", object{{"duration", 30}}, "no spaces").result_int(), 400u);

  model::Store store({ApiWorld::server().database_url(), 1});
  EXPECT_EQ(store.focusSession().find_many(model::eq(&model::FocusSession::userId, ana.id)).size(), 1u);
  EXPECT_EQ(store.flashcardReview().find(review_id)->repetitions, 1);
  auto days = store.dailyActivity().find_many(model::eq(&model::DailyActivity::studentId, ana.id));
  ASSERT_EQ(days.size(), 1u);
  // One session of 30 minutes gives 30; recording all four copies would give 120.
  EXPECT_EQ(days.front().focusMinutes, 30);
}

// A write that puts back a whole row from an old read would undo the other edit. In round 1, for
// example, saving the front that way could return the back to "back 0". New values in each round
// make such a loss visible, and five rounds give it more chances to happen.
TEST(Concurrency, EditsOfDifferentFieldsAtOnceAreBothKept) {
  auto ana = ApiWorld::account("STUDENT", "editor");
  auto res = ana.http().post_json("/api/flashcards/decks", object{{"title", "Zgodovina"}});
  const std::string deck = as_text(HttpClient::json(res).at("id"));
  res = ana.http().post_json("/api/flashcards/decks/" + deck + "/cards", object{{"front", "1066"}, {"back", "?"}});
  const std::string card_path = "/api/flashcards/cards/" + as_text(HttpClient::json(res).at("id"));
  auto admin = ApiWorld::account("ADMIN", "admin");
  auto user = ApiWorld::account("STUDENT", "edited");
  const std::string user_path = "/api/admin/users/" + user.id;

  // Two tabs: one edits the front, the other the back. Two administrators: one renames, one sets a password.
  for (int round = 0; round < 5; ++round) {
    const std::string front = "front " + std::to_string(round), back = "back " + std::to_string(round);
    const std::string name = "Name " + std::to_string(round), password = "password-" + std::to_string(round);
    // The two card edits each send one field. The two user edits both send name, email and role,
    // so which name and role remain depends on their order and is not checked; only the password
    // belongs to a single request.
    auto answers = all_at_once({
        [client = ana.http(), card_path, front]() mutable {
          return client.post_json(card_path, object{{"front", front}}, http::Verb::put);
        },
        [client = ana.http(), card_path, back]() mutable {
          return client.post_json(card_path, object{{"back", back}}, http::Verb::put);
        },
        [client = admin.http(), user_path, name, &user]() mutable {
          return client.post_json(user_path, object{{"name", name}, {"email", user.email}, {"role", "STUDENT"}},
                                  http::Verb::put);
        },
        [client = admin.http(), user_path, password, &user]() mutable {
          return client.post_json(
              user_path, object{{"name", "edited"}, {"email", user.email}, {"role", "TEACHER"}, {"password", password}},
              http::Verb::put);
        },
    });
    // Edits of the same row must not turn each other away, so four 200 answers are expected and no
    // conflict.
    EXPECT_EQ(by_status(answers), (std::map<unsigned, int>{{200, 4}}));
    auto cards = HttpClient::json(ana.http().get("/api/flashcards/decks/" + deck + "/cards"));
    EXPECT_EQ(as_text(cards.at(0).at("front")), front) << round;
    EXPECT_EQ(as_text(cards.at(0).at("back")), back) << round;
    // The password set by one administrator survives the other's rename.
    EXPECT_TRUE(HttpClient(ApiWorld::server().port()).sign_in(user.email, password)) << round;
  }
}
