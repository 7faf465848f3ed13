// The student's study tools against the real server: flashcard cards and their review schedule,
// focus sessions and music, practice tests (generated through the stand-in Ollama server, graded,
// stored), assigned-test actions, and the activity every study action records.
#include <future>
#include <thread>

#include "api_test_helpers.hpp"
#include "domain/flashcard_memory.hpp"
#include "domain/parameter_fitting.hpp"
#include "ollama_standin_process.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::array;
using boost::json::object;
using boost::json::value;

namespace {

// The element of a JSON array whose `field` is the text `wanted`; null when there is none.
value item_with(const value& list, const std::string& field, const std::string& wanted) {
  // Returns a copy of the first match. Items that are not objects or lack the field are skipped,
  // and a number never equals the wanted text. Reading a member of the null returned for no match
  // throws, which fails the calling test.
  for (const auto& item : list.as_array()) {
    if (item.is_object() && item.as_object().contains(field) && item.at(field) == wanted.c_str()) return item;
  }
  return nullptr;
}

// The tests share one server and one database, so each signs in under user names of its own and
// counts only what those users own.
class StudentTools : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standin_ = new OllamaStandIn();
    ServerOptions options;
    options.env = {{"OLLAMA_BASE_URL", standin_->base_url()}, {"AI_TIMEOUT_SECONDS", "10"}};
    world_ = new SeededServer(options);
  }
  static void TearDownTestSuite() {
    delete world_;
    delete standin_;
    world_ = nullptr;
    standin_ = nullptr;
  }
  static SeededServer& world() { return *world_; }
  static model::Store& store() { return world().store(); }

  // Creates a deck and returns its id. The check is an EXPECT because gtest's ASSERT macros work
  // only in functions returning void. The fixed subject is read back in the due list by
  // RatingsMoveTheScheduleAndTheDueCountFalls.
  static std::string create_deck(HttpClient& client, const std::string& title) {
    auto res = client.post_json("/api/flashcards/decks", object{{"title", title}, {"subject", "Naravoslovje"}});
    EXPECT_EQ(status_of(res), 201u) << res.body();
    return text_of(body_of(res), "id");
  }

  // Returns the whole card as the server answered it, since callers need both its id and its
  // reviewId.
  static value create_card(HttpClient& client, const std::string& deck, const std::string& front) {
    auto res = client.post_json("/api/flashcards/decks/" + deck + "/cards", object{{"front", front}, {"back", "odgovor"}});
    EXPECT_EQ(status_of(res), 201u) << res.body();
    return body_of(res);
  }

  // The due count over the student's decks together, not for a single deck.
  static std::int64_t total_due(HttpClient& client) {
    auto res = client.get("/api/flashcards/review");
    EXPECT_EQ(status_of(res), 200u) << res.body();
    return body_of(res).at("totalDue").as_int64();
  }

  // Sends a JSON body with a verb of the caller's choice; the tests use it for PUT and for DELETE
  // with a body.
  static http::Response send(HttpClient& client, http::Verb verb, const std::string& target, const value& body) {
    return client.post_json(target, body, verb);
  }

  // The student's day rows in no promised order, so callers must compare dates instead of relying
  // on positions.
  static std::vector<model::DailyActivity> activity_of(const std::string& user_id) {
    return store().dailyActivity().find_many(
        model::Query<model::DailyActivity>(model::eq(&model::DailyActivity::studentId, user_id)));
  }

 private:
  static inline OllamaStandIn* standin_ = nullptr;
  static inline SeededServer* world_ = nullptr;
};

// Whether any question of a list (or of JSON text holding one) still carries an answer key.
bool shows_keys(const value& questions) {
  // Some endpoints send the questions as an array and others as JSON text, so both forms are
  // brought to an array first.
  const auto list = questions.is_string() ? boost::json::parse(questions.as_string()) : questions;
  for (const auto& q : list.as_array()) {
    // The mere presence of one of these names counts as a leak, even when its value is null or
    // empty.
    for (const char* key : {"correctAnswer", "explanation", "answer", "correct"})
      if (q.as_object().contains(key)) return true;
    // Options may be plain strings or objects; only objects can carry the isCorrect mark.
    if (const auto* options = q.as_object().if_contains("options"))
      for (const auto& o : options->as_array())
        if (o.is_object() && o.as_object().contains("isCorrect")) return true;
  }
  return false;
}

}  // namespace

TEST_F(StudentTools, CardsAreManagedInOwnDecksOnly) {
  auto& ana = world().as("cardana");
  auto& bor = world().as("cardbor");
  const auto deck = create_deck(ana, "Biologija");
  const auto first = create_card(ana, deck, "  Kaj je fotosinteza?  ");
  // Surrounding blanks are trimmed before the card is stored.
  EXPECT_EQ(first.at("front"), "Kaj je fotosinteza?");
  EXPECT_EQ(first.at("difficulty"), "medium");
  // Creating a card also creates its review record, which the rating requests address by this id.
  EXPECT_FALSE(text_of(first, "reviewId").empty());
  create_card(ana, deck, "Kaj je celica?");

  const std::string cards_path = "/api/flashcards/decks/" + deck + "/cards";
  // In order: a front that is blank once trimmed, a missing back, a back that is not text, an
  // unknown difficulty, a front of 2001 characters, and a body that is not an object.
  const value bad_cards[] = {object{{"front", "  "}, {"back", "b"}},
                             object{{"front", "f"}},
                             object{{"front", "f"}, {"back", 5}},
                             object{{"front", "f"}, {"back", "b"}, {"difficulty", "extreme"}},
                             object{{"front", std::string(2001, 'x')}, {"back", "b"}},
                             array{"f", "b"}};
  for (const auto& body : bad_cards) {
    auto res = ana.post_json(cards_path, body);
    EXPECT_EQ(status_of(res), 400u) << boost::json::serialize(body);
    EXPECT_EQ(error_text(res), "Invalid request");
  }
  // Sent as raw text, because post_json could only produce valid JSON.
  EXPECT_EQ(status_of(ana.request(http::Verb::post, cards_path, "{not json")), 400u);

  auto decks = body_of(ana.get("/api/flashcards/decks"));
  auto listed = item_with(decks, "id", deck);
  // The deck carries its card count in two places, and both must agree.
  EXPECT_EQ(listed.at("cardCount"), 2);
  EXPECT_EQ(listed.at("_count").at("flashcards"), 2);
  auto cards = body_of(ana.get(cards_path)).as_array();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].at("id"), first.at("id"));  // oldest first

  // Someone else's deck and cards are answered as missing, and stay as they were.
  const std::string card_path = "/api/flashcards/cards/" + text_of(first, "id");
  // Another user's deck gets the same answer as one that does not exist, so the reply does not
  // reveal that the id is real.
  EXPECT_EQ(error_text(bor.get(cards_path)), "Deck not found");
  EXPECT_EQ(status_of(bor.post_json(cards_path, object{{"front", "f"}, {"back", "b"}})), 404u);
  EXPECT_EQ(error_text(send(bor, http::Verb::put, card_path, object{{"front", "vdor"}})), "Flashcard not found");
  EXPECT_EQ(status_of(bor.request(http::Verb::delete_, card_path)), 404u);
  EXPECT_EQ(status_of(bor.request(http::Verb::delete_, "/api/flashcards/decks/" + deck)), 404u);
  EXPECT_EQ(body_of(ana.get(cards_path)).as_array().size(), 2u);

  // An update changes only the fields it names: the front is left out here and must survive.
  auto res = send(ana, http::Verb::put, card_path, object{{"back", "Pretvorba svetlobe."}, {"difficulty", "hard"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(body_of(res).at("front"), "Kaj je fotosinteza?");
  EXPECT_EQ(body_of(res).at("back"), "Pretvorba svetlobe.");
  EXPECT_EQ(body_of(res).at("difficulty"), "hard");
  // The rule against an empty front holds for updates as well as for new cards.
  EXPECT_EQ(status_of(send(ana, http::Verb::put, card_path, object{{"front", ""}})), 400u);

  EXPECT_EQ(status_of(ana.request(http::Verb::delete_, card_path)), 200u);
  // Deleting a card must take its review record along, or the record would point at a card that is
  // gone.
  EXPECT_FALSE(store().flashcardReview().find(text_of(first, "reviewId")));
  EXPECT_EQ(status_of(ana.request(http::Verb::delete_, card_path)), 404u);
  EXPECT_EQ(status_of(ana.request(http::Verb::delete_, "/api/flashcards/decks/" + deck)), 200u);
  EXPECT_TRUE(item_with(body_of(ana.get("/api/flashcards/decks")), "id", deck).is_null());
  // The second card was still in the deck when it was deleted, so a count of zero shows that the
  // deck's cards go with it.
  EXPECT_EQ(store().flashcard().count(model::Query<model::Flashcard>(model::eq(&model::Flashcard::deckId, deck))), 0);

  auto anonymous = world().anonymous();
  EXPECT_EQ(status_of(anonymous.get("/api/flashcards/review")), 401u);
  EXPECT_EQ(status_of(anonymous.get(cards_path)), 401u);
}

TEST_F(StudentTools, RatingsMoveTheScheduleAndTheDueCountFalls) {
  auto& ana = world().as("dueana");
  auto& bor = world().as("duebor");
  const auto deck = create_deck(ana, "Zgodovina");
  const auto remembered = create_card(ana, deck, "Leto 1991?");
  const auto forgotten = create_card(ana, deck, "Leto 1918?");
  // Written straight to the store, which bypasses the endpoint that would have made a review
  // record.
  model::Flashcard seeded;  // a card without a review record is due too
  seeded.deckId = deck;
  seeded.front = "Leto 1945?";
  seeded.back = "konec vojne";
  store().flashcard().create(seeded);

  auto due = body_of(ana.get("/api/flashcards/review"));
  EXPECT_EQ(due.at("totalDue"), 3);
  ASSERT_EQ(due.at("decks").as_array().size(), 1u);
  const auto& group = due.at("decks").at(0);
  EXPECT_EQ(group.at("deckTitle"), "Zgodovina");
  for (const auto& card : group.at("cards").as_array()) {
    // Holds for the seeded card too: reading the due list must supply a review id, or the card
    // could not be rated.
    EXPECT_FALSE(text_of(card, "reviewId").empty());
    EXPECT_EQ(card.at("subject"), "Naravoslovje");
  }
  EXPECT_EQ(total_due(bor), 0);

  // Each due card carries the wait each answer would give: a new card's learning steps, Easy graduates.
  const auto& intervals = group.at("cards").at(0).at("nextIntervals").as_array();
  // Seconds for qualities 0 to 4. The first learning step is 60 and the second 600; 330 is the
  // mean of the two. Five qualities map to four ratings, with 3 and 4 both meaning Easy, so the
  // last two waits must be equal. The Easy wait is fuzzed, hence it is compared with itself here
  // and by range below.
  EXPECT_EQ(intervals, (array{60, 330, 600, intervals.at(3), intervals.at(3)}));
  EXPECT_GE(intervals.at(3).as_int64(), 6 * 86400);  // S0(Easy) = 8.3 days, fuzzed to 6..10
  EXPECT_LE(intervals.at(3).as_int64(), 10 * 86400);

  // Taken before the request, so the server's own clock reading lies between this moment and the
  // one read after the answer.
  const auto before = model::now();
  auto res = ana.post_json("/api/flashcards/review/submit",
                           object{{"reviewId", remembered.at("reviewId")}, {"quality", 2}, {"durationMs", 4200}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  auto review = body_of(res);
  EXPECT_EQ(review.at("quality"), 2);
  const auto next = model::parse_iso8601(text_of(review, "nextReview"));
  ASSERT_TRUE(next);
  EXPECT_GE(*next, before + std::chrono::minutes(10));  // the second learning step
  EXPECT_LE(*next, model::now() + std::chrono::minutes(10));
  const auto& memory = review.at("memory");
  EXPECT_EQ(memory.at("state"), "learning");
  // A first rating sets stability and difficulty from the model's default parameters alone, so for
  // Good these are fixed numbers.
  EXPECT_NEAR(memory.at("stability").as_double(), 2.3065, 1e-9);
  EXPECT_NEAR(memory.at("difficulty").as_double(), 2.1181039705, 1e-9);
  // Practically no time has passed since the rating, so recall is as good as certain.
  EXPECT_NEAR(memory.at("retrievability").as_double(), 1.0, 1e-6);
  EXPECT_EQ(memory.at("reps"), 1);
  EXPECT_EQ(memory.at("lapses"), 0);
  // The rated card is ten minutes away and no longer counts; the other two of the three remain.
  EXPECT_EQ(total_due(ana), 2);
  auto logged = store().flashcardReviewLog().find_many(model::Query<model::FlashcardReviewLog>(
      model::eq(&model::FlashcardReviewLog::flashcardId, text_of(remembered, "id"))));
  ASSERT_EQ(logged.size(), 1u);
  // The log keeps the model's rating from 1 to 4, so quality 2 is stored as 3, Good.
  EXPECT_EQ(logged[0].rating, 3);
  EXPECT_EQ(logged[0].stateBefore, "new");
  EXPECT_EQ(logged[0].elapsedDays, 0);
  EXPECT_EQ(logged[0].durationMs, 4200);

  res = ana.post_json("/api/flashcards/review/submit", object{{"reviewId", forgotten.at("reviewId")}, {"quality", 0}});
  ASSERT_EQ(status_of(res), 200u);
  // The interval is in whole days, so a learning step of a minute shows as 0.
  EXPECT_EQ(body_of(res).at("interval"), 0);
  const auto again = model::parse_iso8601(text_of(body_of(res), "nextReview"));
  EXPECT_LE(*again, model::now() + std::chrono::minutes(1));  // the first learning step
  EXPECT_EQ(total_due(ana), 1);

  // One above and one below the range 0 to 4, then a fraction, a text and a null.
  for (value quality : {value(5), value(-1), value(2.5), value("2"), value(nullptr)}) {
    res = ana.post_json("/api/flashcards/review/submit", object{{"reviewId", remembered.at("reviewId")}, {"quality", quality}});
    EXPECT_EQ(status_of(res), 400u) << boost::json::serialize(quality);
  }
  // A negative time, one millisecond more than an hour, and a text.
  for (value duration : {value(-1), value(3'600'001), value("5")}) {
    res = ana.post_json("/api/flashcards/review/submit",
                        object{{"reviewId", remembered.at("reviewId")}, {"quality", 2}, {"durationMs", duration}});
    EXPECT_EQ(status_of(res), 400u) << boost::json::serialize(duration);
  }
  EXPECT_EQ(status_of(ana.post_json("/api/flashcards/review/submit", object{{"quality", 2}})), 400u);
  res = bor.post_json("/api/flashcards/review/submit", object{{"reviewId", remembered.at("reviewId")}, {"quality", 4}});
  EXPECT_EQ(status_of(res), 404u);
  EXPECT_EQ(error_text(res), "Review not found");
  // Still the 2 given first: neither the refused requests nor the other student's 4 touched the
  // record.
  EXPECT_EQ(store().flashcardReview().find(text_of(remembered, "reviewId"))->quality, 2);
}

TEST_F(StudentTools, DeckSettingsChooseTheScheduleAndOldCardsCarryTheirEase) {
  auto& ana = world().as("setana");
  auto& bor = world().as("setbor");
  const auto deck = create_deck(ana, "Kemija");
  const std::string settings = "/api/flashcards/decks/" + deck + "/settings";
  auto read = body_of(ana.get(settings));
  EXPECT_EQ(read.at("scheduler"), "fsrs");
  EXPECT_EQ(read.at("desiredRetention"), 0.9);
  EXPECT_EQ(read.at("learningSteps"), (array{1, 10}));
  EXPECT_EQ(read.at("relearningSteps"), (array{10}));
  // Stays null until a fit for this learner has been stored;
  // LearnersParametersAreFittedToTheirOwnLog shows it filled.
  EXPECT_TRUE(read.at("optimisation").is_null());

  // Each value breaks one rule: an unknown scheduler, retention too low or a full 1, an interval
  // outside its limits, a text for a flag, and steps that are zero, a text, fractional or eleven
  // in number.
  const std::pair<const char*, value> refused[] = {
      {"scheduler", "anki"},         {"desiredRetention", 0.6},  {"desiredRetention", 1},
      {"maximumInterval", 0},        {"maximumInterval", 36501}, {"exactIntervals", "yes"},
      {"learningSteps", array{0}},   {"learningSteps", "1 10"},  {"relearningSteps", array{1.5}},
      {"learningSteps", array{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
  for (const auto& [field, bad] : refused) {
    // One field per request, so a refusal can only be due to that field.
    auto res = send(ana, http::Verb::put, settings, object{{field, bad}});
    EXPECT_EQ(status_of(res), 400u) << field << " " << boost::json::serialize(bad);
  }
  // Compares the whole settings object, so a refused request that was partly applied would show
  // up.
  EXPECT_EQ(body_of(ana.get(settings)), read);  // nothing changed
  EXPECT_EQ(status_of(send(bor, http::Verb::put, settings, object{{"scheduler", "sm2"}})), 404u);
  EXPECT_EQ(status_of(bor.get(settings)), 404u);

  // A card scheduled by ease before the memory model: its memory comes from ease and interval.
  const auto card = create_card(ana, deck, "H2O?");
  // Rewrites the fresh review record as an older one: last seen seven days ago, on a ten-day
  // interval that ends in three days. Clearing memoryState marks it as having no memory yet.
  auto row = *store().flashcardReview().find(text_of(card, "reviewId"));
  const auto due_at = model::now() + std::chrono::days(3);
  row.easeFactor = 2.5;
  row.repetitions = 4;
  row.interval = 10;
  row.lastReviewed = due_at - std::chrono::days(10);
  row.nextReview = due_at;
  row.memoryState.reset();
  store().flashcardReview().update(row);
  auto cards = body_of(ana.get("/api/flashcards/decks/" + deck + "/cards"));
  const auto& memory = cards.at(0).at("memory");
  EXPECT_EQ(memory.at("state"), "review");
  // The stability is taken over from the ten-day interval.
  EXPECT_EQ(memory.at("stability"), 10.0);
  EXPECT_EQ(memory.at("reps"), 4);
  EXPECT_EQ(memory.at("due"), model::format_iso8601(due_at).c_str());  // nothing reset
  // Seven of the ten days have passed. The tolerance covers the moments between writing the row
  // and the server reading its clock.
  EXPECT_NEAR(memory.at("retrievability").as_double(), domain::srs::retrievability(domain::srs::kDefaultParameters, 7, 10), 1e-4);

  // Back to the ease schedule, exact: a perfect answer gives ease x interval days; the memory goes on.
  auto res = send(ana, http::Verb::put, settings,
                  object{{"scheduler", "sm2"}, {"desiredRetention", 0.85}, {"exactIntervals", true},
                         {"learningSteps", array{}}, {"maximumInterval", 400}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(body_of(res).at("learningSteps"), array{});
  EXPECT_EQ(body_of(res).at("desiredRetention"), 0.85);
  res = ana.post_json("/api/flashcards/review/submit", object{{"reviewId", card.at("reviewId")}, {"quality", 4}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  // The perfect answer first lifts the ease from 2.5 to 2.6, and 10 days × 2.6 gives 26.
  EXPECT_EQ(body_of(res).at("interval"), 26);
  const auto due = *model::parse_iso8601(text_of(body_of(res), "nextReview"));
  EXPECT_GE(due, model::now() + std::chrono::days(26) - std::chrono::minutes(1));
  EXPECT_EQ(body_of(res).at("memory").at("state"), "review");
  // The four earlier repetitions plus this one: the memory keeps counting while the ease schedule
  // sets the dates.
  EXPECT_EQ(body_of(res).at("memory").at("reps"), 5);
}

// A card's memory is the replay of its review log.
TEST_F(StudentTools, ReviewLogReplaysToTheStoredMemory) {
  auto& ana = world().as("logana");
  const auto deck = create_deck(ana, "Fizika");
  const auto card = create_card(ana, deck, "F = ?");
  // Good, Again, Hard, Good, Easy, one straight after the other. The server accepts a rating
  // before the card is due, so the test need not wait.
  for (int quality : {2, 0, 1, 2, 3}) {
    auto res = ana.post_json("/api/flashcards/review/submit", object{{"reviewId", card.at("reviewId")}, {"quality", quality}});
    ASSERT_EQ(status_of(res), 200u) << res.body();
  }
  const auto stored = *store().flashcardReview().find(text_of(card, "reviewId"));
  const auto deck_row = *store().flashcardDeck().find(deck);
  const auto w = domain::learner_parameters(store(), world().id_of("logana"));
  // The replay takes the deck row for its settings and the learner's parameters, the two inputs
  // that must match what the server used when it scheduled the ratings.
  const auto replayed = domain::replay_card(store(), deck_row, text_of(card, "id"), w);
  EXPECT_EQ(domain::srs::state_name(replayed.state), *stored.memoryState);
  // Compared exactly, with no tolerance. The replay must therefore do the same arithmetic in the
  // same order as the live ratings, and the store must return the numbers unchanged.
  EXPECT_EQ(replayed.stability, stored.stability);
  EXPECT_EQ(replayed.difficulty, stored.memoryDifficulty);
  EXPECT_EQ(replayed.reps, 5);
  EXPECT_EQ(replayed.lapses, stored.lapses);
  // The due time has to match as well, so the replay must be repeatable in the wait it chooses and
  // not only in the memory values.
  EXPECT_EQ(replayed.due, stored.nextReview);
}

TEST_F(StudentTools, CardsComeAndGoAsCsvAllOrNothing) {
  auto& ana = world().as("csvana");
  auto& bor = world().as("csvbor");
  const auto deck = create_deck(ana, "Jeziki");
  const std::string base = "/api/flashcards/decks/" + deck;
  // Three lines make two cards, because the header is not a card. The second has a comma inside
  // quotes and an empty tags column.
  auto res = ana.post_json(base + "/import", object{{"csv", "front,back,tags\nhvala,thank you,en\n\"da, ja\",yes,\n"}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  EXPECT_EQ(body_of(res).at("imported"), 2);
  auto cards = body_of(ana.get(base + "/cards")).as_array();
  ASSERT_EQ(cards.size(), 2u);
  // The cards keep the order of the file, and the quoted comma stays part of the front.
  EXPECT_EQ(cards.at(1).at("front"), "da, ja");
  EXPECT_EQ(cards.at(0).at("tags"), "en");
  EXPECT_EQ(cards.at(0).at("memory").at("state"), "new");
  EXPECT_EQ(total_due(ana), 2);

  // One bad line refuses the whole file.
  res = ana.post_json(base + "/import", object{{"csv", "a,b\nc\n"}});
  EXPECT_EQ(status_of(res), 400u);
  EXPECT_EQ(error_text(res), "line 2: a card needs front, back and optional tags");
  EXPECT_EQ(status_of(ana.post_json(base + "/import", object{{"csv", ""}})), 400u);
  EXPECT_EQ(status_of(bor.post_json(base + "/import", object{{"csv", "a,b"}})), 404u);
  EXPECT_EQ(body_of(ana.get(base + "/cards")).as_array().size(), 2u);

  res = ana.get(base + "/export");
  ASSERT_EQ(status_of(res), 200u);
  EXPECT_EQ(std::string(res[http::Field::content_type]), "text/csv; charset=utf-8");
  // The export repeats the import with its header, but ends lines with CRLF and quotes only the
  // field that needs it. An imported file thus comes back with the same content.
  EXPECT_EQ(res.body(), "front,back,tags\r\nhvala,thank you,en\r\n\"da, ja\",yes,\r\n");
  EXPECT_EQ(status_of(bor.get(base + "/export")), 404u);

  // Rated once: the log has it; the forecast counts the card when it comes back.
  res = ana.post_json("/api/flashcards/review/submit", object{{"reviewId", cards.at(0).at("reviewId")}, {"quality", 3}});
  ASSERT_EQ(status_of(res), 200u);
  const auto due = *model::parse_iso8601(text_of(body_of(res), "nextReview"));
  res = ana.get("/api/flashcards/review-log");
  ASSERT_EQ(status_of(res), 200u);
  // The comma marks the end of the id column, so the search finds the id at the start of a log
  // line.
  const std::string line = text_of(cards.at(0), "id") + ",";
  EXPECT_EQ(res.body().substr(0, res.body().find("\r\n")), "card_id,review_time,review_rating,review_state,review_duration");
  EXPECT_NE(res.body().find(line), std::string::npos);
  // Quality 3 is rating 4. State 0 stands for new, and the duration is 0 because the request sent
  // none.
  EXPECT_NE(res.body().find(",4,0,0\r\n"), std::string::npos);  // Easy, from new
  // A student without ratings gets the header line alone, not another student's entries.
  EXPECT_EQ(bor.get("/api/flashcards/review-log").body(), "card_id,review_time,review_rating,review_state,review_duration\r\n");

  auto days = body_of(ana.get(base + "/forecast")).at("days").as_array();
  ASSERT_EQ(days.size(), 30u);
  const auto today = std::chrono::floor<std::chrono::days>(model::now());
  // Whole calendar days between today and the due date, which is the position of that day in the
  // forecast. Both sides are cut to midnight first, because the forecast counts dates and not
  // spans of 24 hours.
  const auto offset = (std::chrono::floor<std::chrono::days>(due) - today).count();
  EXPECT_EQ(days.at(0).at("due"), 1);  // the card not rated yet
  EXPECT_EQ(days.at(0).at("date"), model::format_iso8601(model::Timestamp(today)).substr(0, 10).c_str());
  // An ASSERT, because the offset is used as an index in the next check.
  ASSERT_LT(offset, 30);
  EXPECT_EQ(days.at(static_cast<std::size_t>(offset)).at("due"), 1);
}

TEST_F(StudentTools, NewCardsPerDayAndStudyingAhead) {
  auto& ana = world().as("aheadana");
  const auto deck = create_deck(ana, "Glasba");
  std::vector<value> cards;
  for (const char* front : {"do", "re", "mi", "fa"}) cards.push_back(create_card(ana, deck, front));
  const std::string settings = "/api/flashcards/decks/" + deck + "/settings";
  // Below and above the accepted range, a fraction, and a text.
  for (value bad : {value(-1), value(10000), value(1.5), value("2")}) {
    EXPECT_EQ(status_of(send(ana, http::Verb::put, settings, object{{"newCardsPerDay", bad}})), 400u);
  }
  // Exact intervals matter here: with fuzz an Easy card could come back after 6 to 10 days, and
  // the checks for 7 and 8 days ahead would not be certain.
  auto res = send(ana, http::Verb::put, settings, object{{"newCardsPerDay", 2}, {"exactIntervals", true}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(body_of(res).at("newCardsPerDay"), 2);
  // Four new cards are waiting, but only two a day are let through.
  EXPECT_EQ(total_due(ana), 2);
  // Easy on a new card: seen today (one of the two), due in 8 days; one more new card is left.
  res = ana.post_json("/api/flashcards/review/submit", object{{"reviewId", cards[0].at("reviewId")}, {"quality", 4}});
  ASSERT_EQ(status_of(res), 200u);
  EXPECT_EQ(total_due(ana), 1);
  // The rated card is due in 8 days, so a look 7 days ahead still shows just the one new card.
  EXPECT_EQ(body_of(ana.get("/api/flashcards/review?ahead=7")).at("totalDue"), 1);
  auto ahead = body_of(ana.get("/api/flashcards/review?ahead=8"));
  EXPECT_EQ(ahead.at("totalDue"), 2);
  EXPECT_EQ(ahead.at("decks").at(0).at("cards").at(1).at("id"), cards[0].at("id"));  // after the new one
  // Out of range on both sides, not a number, a fraction, and the parameter given twice.
  for (const char* bad : {"0", "31", "x", "1.5", "2&ahead=3"}) {
    EXPECT_EQ(status_of(ana.get(std::string("/api/flashcards/review?ahead=") + bad)), 400u) << bad;
  }
}

TEST_F(StudentTools, LearnersParametersAreFittedToTheirOwnLog) {
  auto& ana = world().as("fitana");
  const auto deck = create_deck(ana, "Matematika");
  const auto user_id = world().id_of("fitana");
  // An empty log yields no result rather than a set of default parameters.
  EXPECT_FALSE(domain::fit_learner(store(), user_id));  // nothing to fit yet
  // A log written straight to the store: 120 cards of 6 ratings, from a learner unlike the defaults.
  auto truth = domain::srs::kDefaultParameters;
  // Only three parameters are moved away from the defaults, so the fit has something to find in
  // the log.
  truth[0] = 1.5;
  truth[8] = 1.2;
  truth[20] = 0.5;
  const auto histories = domain::srs::simulated_histories(truth, 120, 6, 5);
  // One transaction for all cards and entries, so the log appears as a whole or not at all.
  store().transaction([&](model::Repositories& repos) {
    for (const auto& history : histories) {
      model::Flashcard card;
      card.deckId = deck;
      card.front = "q";
      card.back = "a";
      card = repos.flashcard().create(card);
      // Starts 400 days back, and each step then moves the time on by its own gap before its entry
      // is written.
      auto at = model::now() - std::chrono::days(400);
      std::string state = "new";
      for (const auto& step : history.steps) {
        at += std::chrono::days(step.elapsedDays);
        model::FlashcardReviewLog entry;
        entry.flashcardId = card.id;
        entry.studentId = user_id;
        entry.reviewedAt = at;
        entry.rating = static_cast<int>(step.rating);
        entry.stateBefore = state;
        entry.elapsedDays = step.elapsedDays;
        repos.flashcardReviewLog().create(entry);
        // Only a card's first entry is from new; the later ones must say review, as a real log
        // would.
        state = "review";
      }
    }
  });
  EXPECT_EQ(domain::learner_histories(store(), user_id).size(), 120u);
  const auto fit = domain::fit_learner(store(), user_id);
  ASSERT_TRUE(fit);
  // 120 cards with 6 ratings each make 720.
  EXPECT_EQ(fit->reviews, 720u);
  auto settings = body_of(ana.get("/api/flashcards/decks/" + deck + "/settings"));
  const auto& shown = settings.at("optimisation");
  EXPECT_EQ(shown.at("reviews"), 720);
  // The losses are stored as the store's floating type (some stores keep 15 significant digits).
  EXPECT_NEAR(shown.at("lossBefore").as_double(), fit->lossBefore, 1e-9);
  EXPECT_NEAR(shown.at("lossAfter").as_double(), fit->lossAfter, 1e-9);
  // The stored parameters must read back exactly, with no tolerance, since later schedules are
  // computed from them.
  EXPECT_EQ(domain::learner_parameters(store(), user_id), fit->parameters);
  EXPECT_FALSE(domain::fit_learner(store(), user_id));  // the log has not grown since
}

TEST_F(StudentTools, FocusSessionsStoreWhatTheTimerSends) {
  auto& ana = world().as("focusana");
  // One row per form the timer may send, with what must be stored for it. A missing duration
  // becomes 25 and missing cycles become 1. When no musicType is given, the flag music turns into
  // enabled or disabled.
  struct Case {
    object body;
    int duration;
    const char* music;
    int cycles;
  } cases[] = {{object{{"id", "session-1"}, {"duration", 25}, {"musicType", "lofi"}, {"pomodoroCycles", 2}}, 25, "lofi", 2},
               {object{{"duration", 0}, {"musicType", "nature"}}, 25, "nature", 1},  // 0 counts as missing
               {object{{"music", true}}, 25, "enabled", 1},
               {object{{"duration", 10}, {"music", false}}, 10, "disabled", 1}};
  for (auto& c : cases) {
    auto res = ana.post_json("/api/focus/sessions", c.body);
    ASSERT_EQ(status_of(res), 201u) << res.body();
    auto row = body_of(res);
    EXPECT_EQ(row.at("duration"), c.duration);
    EXPECT_EQ(row.at("musicType"), c.music);
    EXPECT_EQ(row.at("pomodoroCycles"), c.cycles);
    // The id is the server's to choose; the one the timer sent is ignored.
    EXPECT_NE(row.at("id"), "session-1");
  }
  const value bad[] = {object{{"musicType", "rain"}}, object{{"duration", -1}}, object{{"duration", 1.5}},
                       object{{"pomodoroCycles", 0}}, object{{"duration", "25"}}};
  for (const auto& body : bad) EXPECT_EQ(status_of(ana.post_json("/api/focus/sessions", body)), 400u) << body;
  // Exactly the four accepted sessions: the refused ones must leave no row behind.
  EXPECT_EQ(body_of(ana.get("/api/focus/sessions")).as_array().size(), 4u);
}

TEST_F(StudentTools, MusicTracksAreServedLoopsPerType) {
  auto& ana = world().as("musicana");
  for (const char* type : {"lofi", "classical", "ambient", "nature", "electronic"}) {
    auto res = ana.post_json("/api/focus/music", object{{"type", type}, {"heartRate", 70}, {"duration", 25}});
    ASSERT_EQ(status_of(res), 200u) << res.body();
    const auto url = text_of(body_of(res), "musicUrl");
    EXPECT_EQ(url, std::string("/api/focus/music/tracks/") + type + ".wav");
    // Follows the address the server itself gave, so the test fails if the two endpoints disagree
    // about a track's name.
    auto track = ana.get(url);
    ASSERT_EQ(status_of(track), 200u);
    EXPECT_EQ(track[boost::beast::http::field::content_type], "audio/wav");
    const auto& wav = track.body();
    // 44 bytes is the length of the plain WAV header, after which the sound data begins.
    ASSERT_GT(wav.size(), 44u + 22050u);  // more than a second of sound
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // Bytes 4 to 7 hold the file's size, so the check resumes at byte 8.
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    // Looks for a byte other than zero after the header.
    EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos);  // not silence
  }
  // An unknown type is a bad request when asked for in a body, but simply a missing file when it
  // is part of the path.
  EXPECT_EQ(status_of(ana.post_json("/api/focus/music", object{{"type", "rock"}})), 400u);
  EXPECT_EQ(status_of(ana.get("/api/focus/music/tracks/rock.wav")), 404u);
  EXPECT_EQ(status_of(ana.get("/api/focus/music/tracks/lofi.mp3")), 404u);
  auto anonymous = world().anonymous();
  EXPECT_EQ(status_of(anonymous.get("/api/focus/music/tracks/lofi.wav")), 401u);
}

TEST_F(StudentTools, PracticeTestsAreGeneratedGradedAndListedWithTheLatestResult) {
  auto& ana = world().as("testana");
  auto& bor = world().as("testbor");
  // The stand-in answers with the prompt it got, so a topic holding a question list comes back as
  // a usable reply; any other topic gives a reply without questions.
  const std::string topic = R"([{"type":"short-answer","question":"Koliko je 2+2?","correctAnswer":"4"},)"
                            R"({"type":"multiple-choice","question":"Prvo število?","options":["1","2"],"correctAnswer":"1"}])";
  auto res = ana.post_json("/api/students/fake-tests/generate",
                           object{{"subject", "Matematika"}, {"topic", topic}, {"grade", "7"}, {"difficulty", "easy"}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  auto test = body_of(res);
  // The grade was sent as the text "7" and comes back as a number.
  EXPECT_EQ(test.at("grade"), 7);
  // The generate endpoint returns the questions as JSON text inside the JSON answer, so they are
  // parsed a second time.
  auto questions = boost::json::parse(test.at("questions").as_string()).as_array();
  ASSERT_EQ(questions.size(), 2u);
  // The questions in the topic have no ids, so the server numbers them. The submitted answers
  // refer to these ids.
  EXPECT_EQ(questions[0].at("id"), "q1");
  EXPECT_EQ(questions[1].at("id"), "q2");
  EXPECT_EQ(questions[1].at("options").as_array().size(), 2u);
  EXPECT_FALSE(shows_keys(questions)) << test;
  // The notice belongs to the sample question alone; a properly generated test must not carry one.
  EXPECT_FALSE(test.as_object().contains("notice"));

  res = ana.post_json("/api/students/fake-tests/generate", object{{"subject", "Zgodovina"}, {"topic", "Rimljani"}});
  ASSERT_EQ(status_of(res), 201u);
  auto fallback = boost::json::parse(body_of(res).at("questions").as_string());
  // The reply holds no questions for this topic, so the student gets one fixed sample question and
  // still a 201.
  EXPECT_EQ(fallback, (array{object{{"id", "q1"}, {"type", "short-answer"}, {"question", "Primer vprašanja"}}}));
  // The student is told why the test holds only the sample question.
  EXPECT_NE(text_of(body_of(res), "notice").find("only a sample question"), std::string::npos);
  // Its question has no answer key: any answer leaves it ungraded, with no score and no grade.
  const auto sample_id = text_of(body_of(res), "id");
  auto sample = body_of(ana.post_json("/api/students/fake-tests/submit",
                                      object{{"testId", sample_id}, {"answers", object{{"q1", "karkoli"}}}}))
                    .at("result");
  // Only questions with an answer key are counted, and the sample has none.
  EXPECT_EQ(sample.at("totalQuestions"), 0);
  EXPECT_EQ(sample.at("grade"), "");
  EXPECT_TRUE(sample.at("answers").at(0).at("isCorrect").is_null());
  EXPECT_EQ(status_of(ana.post_json("/api/students/fake-tests/generate", object{{"grade", "abc"}})), 400u);

  const auto id = text_of(test, "id");
  // The blanks around the 4 must not cost the point: an answer is trimmed before it is compared.
  res = ana.post_json("/api/students/fake-tests/submit", object{{"testId", id}, {"answers", object{{"q1", " 4 "}, {"q2", "1"}}}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  auto result = body_of(res).at("result");
  EXPECT_EQ(result.at("score"), 2);
  EXPECT_EQ(result.at("totalQuestions"), 2);
  // Two of two right gives the best grade, 5. The second attempt below gets none right and
  // receives a 1.
  EXPECT_EQ(result.at("grade"), "5");
  EXPECT_FALSE(text_of(result, "feedback").empty());
  ASSERT_EQ(result.at("answers").as_array().size(), 2u);
  EXPECT_EQ(result.at("answers").at(0).at("isCorrect"), true);

  res = ana.post_json("/api/students/fake-tests/submit", object{{"testId", id}, {"answers", object{{"q2", "2"}}}});
  ASSERT_EQ(status_of(res), 200u);
  EXPECT_EQ(body_of(res).at("result").at("grade"), "1");
  // A question left out is graded as an empty answer rather than dropped from the result.
  EXPECT_EQ(body_of(res).at("result").at("answers").at(0).at("answer"), "");

  auto list = body_of(ana.get("/api/students/fake-tests"));
  ASSERT_EQ(list.as_array().size(), 2u);
  auto summary = item_with(list, "id", id);
  EXPECT_EQ(summary.at("hasResult"), true);
  // The newest attempt counts, not the best one: 0 from the second submission, although the first
  // scored 2.
  EXPECT_EQ(summary.at("latestScore"), 0);
  EXPECT_EQ(summary.at("latestGrade"), "1");
  EXPECT_EQ(summary.at("questionsCount"), 2);
  EXPECT_EQ(list.at(0).at("id"), sample_id.c_str());  // the newest: taken, but not graded
  EXPECT_EQ(list.at(0).at("latestGrade"), "");

  res = ana.get("/api/students/fake-tests/" + id);
  ASSERT_EQ(status_of(res), 200u);
  // Here the questions arrive as an array, unlike the JSON text of the generate endpoint.
  EXPECT_EQ(body_of(res).at("questions").as_array().size(), 2u);

  EXPECT_EQ(error_text(bor.get("/api/students/fake-tests/" + id)), "Test not found");
  EXPECT_EQ(status_of(bor.post_json("/api/students/fake-tests/submit", object{{"testId", id}, {"answers", object{}}})), 404u);
  EXPECT_TRUE(body_of(bor.get("/api/students/fake-tests")).as_array().empty());
  // No test id, no answers, answers as a list, and an answer that is a number instead of text.
  const value bad[] = {object{{"answers", object{}}}, object{{"testId", id}}, object{{"testId", id}, {"answers", array{}}},
                       object{{"testId", id}, {"answers", object{{"q1", 4}}}}};
  for (const auto& body : bad) EXPECT_EQ(status_of(ana.post_json("/api/students/fake-tests/submit", body)), 400u) << body;
  // The two valid attempts each left a result; the refused ones and the other student's left none.
  EXPECT_EQ(store().fakeTestResult().count(
                model::Query<model::FakeTestResult>(model::eq(&model::FakeTestResult::testId, id))),
            2);
}

TEST_F(StudentTools, StudentsGetAnswerKeysOnlyWithTheirGradedAnswers) {
  auto& ana = world().as("keyana");
  auto& tea = world().as("keytea", "TEACHER");
  // Between them these two questions use each place where shows_keys looks for a key, except the
  // name correct: correctAnswer, explanation, answer, and isCorrect inside an option.
  const std::string keyed = R"([{"id":"q1","type":"short-answer","question":"2+2?","correctAnswer":"4",)"
                            R"("explanation":"Two and two."},{"id":"q2","type":"multiple-choice","question":"Pick",)"
                            R"("options":[{"text":"a","isCorrect":true},{"text":"b"}],"answer":"a"}])";
  // Practice tests: the student's own, and one a teacher assigned.
  model::FakeTest own;
  own.userId = world().id_of("keyana");
  own.questions = keyed;
  // create returns the stored row with its id, which the requests below need, so the result
  // replaces the local copy.
  own = store().fakeTest().create(own);
  model::FakeTest assigned;
  // The teacher owns this test; the student reaches it only through the assignment made below.
  assigned.userId = world().id_of("keytea");
  assigned.questions = keyed;
  assigned = store().fakeTest().create(assigned);
  model::FakeTestAssignment assignment;
  assignment.studentId = world().id_of("keyana");
  assignment.testId = assigned.id;
  store().fakeTestAssignment().create(assignment);

  auto res = ana.get("/api/students/fake-tests/" + own.id);
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_FALSE(shows_keys(body_of(res).at("questions"))) << res.body();
  // Removing the mark from an option must leave its text, or the question could not be answered.
  EXPECT_EQ(body_of(res).at("questions").at(1).at("options").at(0).at("text"), "a");
  auto listed = body_of(ana.get("/api/students/assigned-tests"));
  ASSERT_EQ(listed.as_array().size(), 1u);
  EXPECT_FALSE(shows_keys(listed.at(0).at("test").at("questions"))) << listed;

  // Answered: the graded answers carry the key and the explanation; the stored test keeps its keys.
  res = ana.post_json("/api/students/fake-tests/submit",
                      object{{"testId", own.id}, {"answers", object{{"q1", "5"}, {"q2", "a"}}}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  const auto graded = body_of(res).at("result").at("answers");
  EXPECT_EQ(graded.at(0).at("isCorrect"), false);
  EXPECT_EQ(graded.at(0).at("correctAnswer"), "4");
  EXPECT_EQ(graded.at(0).at("explanation"), "Two and two.");
  // The keys are taken out of the answer sent to the student, not out of the record. Otherwise
  // grading would have nothing to compare with.
  EXPECT_EQ(store().fakeTest().find(own.id)->questions, keyed);

  // Quizzes: the enrolled student sees the questions without keys, their teacher and an administrator whole.
  model::Course course;
  course.title = "Keys";
  course.teacherId = world().id_of("keytea");
  course = store().course().create(course);
  model::CourseEnrollment enrollment;
  enrollment.courseId = course.id;
  // The enrolment is what makes the teacher's quiz visible to this student.
  enrollment.studentId = world().id_of("keyana");
  store().courseEnrollment().create(enrollment);
  res = tea.post_json("/api/quizzes", object{{"title", "Keyed"}, {"courseId", course.id},
                                             {"questions", boost::json::parse(keyed)}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  EXPECT_TRUE(shows_keys(body_of(res).at("questions")));
  auto quizzes = body_of(ana.get("/api/quizzes"));
  ASSERT_EQ(quizzes.as_array().size(), 1u);
  EXPECT_FALSE(shows_keys(quizzes.at(0).at("questions"))) << quizzes;
  // Hiding the keys must not drop questions: both are still there.
  EXPECT_EQ(boost::json::parse(quizzes.at(0).at("questions").as_string()).as_array().size(), 2u);
  EXPECT_TRUE(shows_keys(body_of(tea.get("/api/quizzes")).at(0).at("questions")));
  // Found by its title, because an administrator's list may hold quizzes of other teachers too.
  EXPECT_TRUE(shows_keys(item_with(body_of(world().as("keyadmin", "ADMIN").get("/api/quizzes")), "title", "Keyed")
                             .at("questions")));
}

TEST_F(StudentTools, AssignedTestsAreRemovedAndAnalysedForTheirStudentOnly) {
  auto& ana = world().as("assignana");
  auto& bor = world().as("assignbor");
  model::FakeTest test;
  // The test belongs to one student and is assigned to the other, so the 404s below show that
  // owning a test gives no right over someone else's assignment.
  test.userId = world().id_of("assignbor");
  test.questions = R"([{"id":"q1","type":"short-answer","question":"?"}])";
  test = store().fakeTest().create(test);
  model::FakeTestAssignment assignment;
  assignment.studentId = world().id_of("assignana");
  assignment.testId = test.id;
  assignment = store().fakeTestAssignment().create(assignment);

  // Despite its name, the parameter resultId carries the id of the assignment.
  const std::string state_path = "/api/students/assigned-tests/submit?resultId=" + assignment.id;
  auto res = ana.get(state_path);
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(body_of(res).at("analysisComplete"), false);
  model::FakeTestResult result;
  result.testId = test.id;
  result.userId = world().id_of("assignana");
  result.grade = "3";
  // A result of this student for this test is enough to turn the state to complete; the assignment
  // itself is not changed.
  store().fakeTestResult().create(result);
  EXPECT_EQ(body_of(ana.get(state_path)).at("analysisComplete"), true);
  EXPECT_EQ(status_of(bor.get(state_path)), 404u);
  EXPECT_EQ(status_of(ana.get("/api/students/assigned-tests/submit")), 400u);

  const value remove = object{{"assignmentId", assignment.id}};
  res = send(bor, http::Verb::delete_, "/api/students/assigned-tests", remove);
  EXPECT_EQ(error_text(res), "Assignment not found");
  EXPECT_EQ(status_of(send(ana, http::Verb::delete_, "/api/students/assigned-tests", object{})), 400u);
  EXPECT_EQ(status_of(send(ana, http::Verb::delete_, "/api/students/assigned-tests", remove)), 200u);
  EXPECT_FALSE(store().fakeTestAssignment().find(assignment.id));
  // The second removal finds nothing, so it is answered as missing and not as a success.
  EXPECT_EQ(status_of(send(ana, http::Verb::delete_, "/api/students/assigned-tests", remove)), 404u);
}

TEST_F(StudentTools, StudyActionsRecordOneDayRowPointsAndStreak) {
  auto& ana = world().as("activeana");
  const auto ana_id = world().id_of("activeana");
  // Active yesterday with a streak of 3: today's first action makes it 4.
  model::DailyActivity yesterday;
  yesterday.studentId = ana_id;
  yesterday.date = model::now() - std::chrono::days(1);
  yesterday.pointsEarned = 5;
  store().dailyActivity().create(yesterday);
  model::UserAnalytics analytics;
  analytics.userId = ana_id;
  analytics.currentStreak = 3;
  store().userAnalytics().create(analytics);

  EXPECT_EQ(status_of(ana.post_json("/api/focus/sessions", object{{"duration", 25}})), 201u);  // 5 points
  const auto deck = create_deck(ana, "Kemija");
  std::vector<std::string> reviews;
  // Making a deck and twelve cards earns no points; the sum checked below counts only the session
  // and the ratings.
  for (int i = 0; i < 12; ++i) reviews.push_back(text_of(create_card(ana, deck, "k" + std::to_string(i)), "reviewId"));
  // Concurrent ratings must neither duplicate the day's row nor lose points.
  std::vector<std::future<unsigned>> ratings;
  for (const auto& review : reviews) {
    // Each task works on its own copy of the signed-in client, so the threads share no connection
    // object. The lambda is mutable because posting changes the client.
    ratings.push_back(std::async(std::launch::async, [client = ana, review]() mutable {
      return status_of(client.post_json("/api/flashcards/review/submit", object{{"reviewId", review}, {"quality", 3}}));
    }));
  }
  // get waits for its task, so the twelve ratings are finished before the rows are read.
  for (auto& rating : ratings) EXPECT_EQ(rating.get(), 200u);

  auto rows = activity_of(ana_id);
  // Yesterday's seeded row and a single one for today. A race on the first action of the day would
  // show up as a third.
  ASSERT_EQ(rows.size(), 2u);
  // The rows come in no fixed order, so the later date decides which one is today's.
  const auto& today = rows[0].date > rows[1].date ? rows[0] : rows[1];
  EXPECT_EQ(today.pointsEarned, 5 + 12 * 2);
  auto stats = *store().userAnalytics().find_by_user_id(ana_id);
  // 5 for the session and 12 × 2 for the ratings. The 5 points in yesterday's row are not in the
  // sum, because the analytics row was seeded with a streak only.
  EXPECT_EQ(stats.totalPoints, 29);
  EXPECT_EQ(stats.currentStreak, 4);
  auto profile = body_of(ana.get("/api/students/profile"));
  // The profile repeats the total and the streak, so both must move together with the analytics
  // row.
  EXPECT_EQ(profile.at("totalPoints"), 29);
  EXPECT_EQ(profile.at("currentStreak"), 4);
  auto progress = body_of(ana.get("/api/analytics/progress?period=7d"));
  EXPECT_EQ(progress.at("points").as_array().back(), 29);

  // The daily cap: near it, an action earns only what is left.
  model::DailyActivity capped = today;
  // One point below the daily cap of 200. This changes the day row alone and leaves the total at
  // 29.
  capped.pointsEarned = 199;
  store().dailyActivity().update(capped);
  ana.post_json("/api/focus/sessions", object{{"duration", 60}});
  ana.post_json("/api/focus/sessions", object{{"duration", 60}});
  // The first session gets the one point that is left and the second gets nothing, so the total
  // grows from 29 to 30.
  EXPECT_EQ(store().dailyActivity().find(today.id)->pointsEarned, 200);
  EXPECT_EQ(store().userAnalytics().find_by_user_id(ana_id)->totalPoints, 30);
}

TEST_F(StudentTools, ProfileJudgesStaleStreaksAndCarriesCourseProgress) {
  auto& ana = world().as("profana");
  world().as("profteacher", "TEACHER");
  const auto ana_id = world().id_of("profana");
  auto profile = *store().studentProfile().find_by_student_id(ana_id);  // made with the account
  // A streak of 5 as it was last stored. The only activity is three days old, so the value is out
  // of date by the time it is read.
  profile.currentStreak = 5;
  profile.learningStreak = 5;
  store().studentProfile().update(profile);
  model::DailyActivity old;
  old.studentId = ana_id;
  old.date = model::now() - std::chrono::days(3);
  store().dailyActivity().create(old);

  std::vector<std::string> courses;
  for (const char* title : {"Fizika", "Biologija"}) {
    model::Course course;
    course.title = title;
    course.teacherId = world().id_of("profteacher");
    courses.push_back(store().course().create(course).id);
    model::CourseEnrollment enrollment;
    enrollment.courseId = courses.back();
    enrollment.studentId = ana_id;
    store().courseEnrollment().create(enrollment);
  }
  model::Progress done;
  done.userId = ana_id;
  done.courseId = courses[0];
  // Only the first course has a progress row. The second must still be listed, with 0 instead of
  // being left out.
  done.completed = true;
  store().progress().create(done);

  auto res = ana.get("/api/students/profile");
  ASSERT_EQ(status_of(res), 200u) << res.body();
  auto body = body_of(res);
  EXPECT_EQ(body.at("currentStreak"), 0);  // nothing for three days
  EXPECT_EQ(item_with(body.at("progress"), "courseId", courses[0]).at("progress"), 100);
  EXPECT_EQ(item_with(body.at("progress"), "courseId", courses[1]).at("progress"), 0);
  // A teacher has no student profile, so the request is answered as missing.
  EXPECT_EQ(status_of(world().as("profteacher").get("/api/students/profile")), 404u);
}
