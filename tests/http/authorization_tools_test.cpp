// Who may call the study-tool, student, analytics and AI chat endpoints: every endpoint against no
// session and each role, and every owned row against its owner and the others.
#include "api_test_helpers.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::array;
using boost::json::object;
using boost::json::value;

namespace {

// One request of the table plus the refusal it must give without a session. The tests walk the
// table as data, so a new endpoint needs only a new row.
struct Endpoint {
  http::Verb verb;
  std::string path;
  // Empty for the GET and DELETE rows; call() labels it as JSON either way.
  std::string body;
  const char* unauthorized;  // the 401 text
};

// The endpoints use two wordings for the same 401, and the anonymous test compares the text
// exactly, so each row has to name the right one.
const char* kPlain = "Unauthorized";
const char* kLogIn = "Unauthorized - Please log in";

// Endpoints that every signed-in role may use on its own rows, with a body that succeeds.
const std::vector<Endpoint>& endpoints() {
  // Built on first use and shared by the tests. The rows run in this order on one client per role,
  // so the chat message is posted before the DELETE clears the chat. The review row is the
  // exception to bodies that succeed: it names card "x" and is expected to give 404. The
  // default-canvas rows are expected to work for each role, unlike the group canvas in
  // OwnedRowsStayWithTheirOwners.
  static const std::vector<Endpoint> all = {
      {http::Verb::get, "/api/flashcards/decks", "", kPlain},
      {http::Verb::post, "/api/flashcards/decks", R"({"title":"T"})", kPlain},
      {http::Verb::post, "/api/flashcards/review", R"({"flashcardId":"x"})", kPlain},
      {http::Verb::get, "/api/focus/sessions", "", kPlain},
      {http::Verb::post, "/api/focus/sessions", "{}", kPlain},
      {http::Verb::get, "/api/groups", "", kPlain},
      {http::Verb::post, "/api/groups", R"({"name":"G"})", kPlain},
      {http::Verb::get, "/api/groups/invites", "", kPlain},
      {http::Verb::post, "/api/groups/invites", "{}", kPlain},
      {http::Verb::get, "/api/groups/canvases/default-canvas/elements", "", kPlain},
      {http::Verb::post, "/api/groups/canvases/default-canvas/elements", "{}", kPlain},
      {http::Verb::get, "/api/students/profile", "", kLogIn},
      {http::Verb::get, "/api/students/assigned-tests", "", kPlain},
      {http::Verb::post, "/api/students/fake-tests/generate", "{}", kPlain},
      {http::Verb::get, "/api/analytics/progress", "", kLogIn},
      {http::Verb::get, "/api/adaptive-learning/path", "", kLogIn},
      {http::Verb::get, "/api/ai/chat", "", kLogIn},
      {http::Verb::post, "/api/ai/chat", R"({"role":"user","content":"hi"})", kLogIn},
      {http::Verb::delete_, "/api/ai/chat", "", kLogIn},
  };
  return all;
}

// Sends the row as it stands and checks nothing, so each test can judge the same request by its
// own expected status.
http::Response call(HttpClient& client, const Endpoint& e) {
  return client.request(e.verb, e.path, e.body, {{"Content-Type", "application/json"}});
}

class ToolAuthorization : public SeededSuite {
 protected:
  // This hides the base class's static function of the same name, so the base has to be called
  // explicitly, and first, because the loop already uses world(). GoogleTest runs it once for the
  // suite, so rows left by one test are still there in the next.
  static void SetUpTestSuite() {
    SeededSuite::SetUpTestSuite();
    for (auto role : {"STUDENT", "TEACHER", "PARENT", "ADMIN"}) world().as(std::string("role") + role, role);
  }
};

}  // namespace

TEST_F(ToolAuthorization, WithoutASessionEveryEndpointAnswers401AndStoresNothing) {
  auto anonymous = world().anonymous();
  // Counted before the calls and compared afterwards, not expected to be zero: the suite shares
  // one store, and other tests put decks and messages in it.
  const auto decks = world().store().flashcardDeck().count();
  const auto messages = world().store().aIChatMessage().count();
  for (const auto& e : endpoints()) {
    auto res = call(anonymous, e);
    EXPECT_EQ(status_of(res), 401u) << e.path;
    EXPECT_EQ(error_text(res), e.unauthorized) << e.path;
  }
  // A forged or garbage session cookie is no session either.
  HttpClient forged(world().server().port());
  // Written straight into the cookie jar of a new client, with no sign-in behind it, so a 401
  // shows that merely having the cookie is not enough.
  forged.cookies()["tavrel.session-token"] = "eyJhbGciOiJkaXIifQ.forged";
  EXPECT_EQ(status_of(forged.get("/api/ai/chat")), 401u);
  EXPECT_EQ(world().store().flashcardDeck().count(), decks);
  EXPECT_EQ(world().store().aIChatMessage().count(), messages);
}

TEST_F(ToolAuthorization, EveryRoleMayUseItsOwnTools) {
  for (auto role : {"STUDENT", "TEACHER", "PARENT", "ADMIN"}) {
    auto& client = world().as(std::string("role") + role, role);
    for (const auto& e : endpoints()) {
      auto res = call(client, e);
      // Only students have a profile; a review of a card that is not theirs is not found.
      const bool not_found = (e.path == "/api/students/profile" && std::string(role) != "STUDENT") ||
                             e.path == "/api/flashcards/review";
      // For example, as TEACHER the decks POST gives 201, the chat DELETE 200 and the student
      // profile 404; as STUDENT the profile gives 200, but the review of card "x" is still 404.
      EXPECT_EQ(status_of(res), not_found ? 404u : (e.verb == http::Verb::post ? 201u : 200u))
          << role << " " << e.path << " " << res.body();
    }
  }
}

TEST_F(ToolAuthorization, OtherMethodsAnswer405WithoutABody) {
  // A signed-in client, so that a missing session can't be the reason for the refusal.
  auto& client = world().as("roleSTUDENT", "STUDENT");
  const std::pair<http::Verb, const char*> refused[] = {
      {http::Verb::put, "/api/flashcards/decks"},     {http::Verb::put, "/api/flashcards/review"},
      {http::Verb::delete_, "/api/focus/sessions"},   {http::Verb::patch, "/api/groups"},
      {http::Verb::delete_, "/api/groups/invites"},   {http::Verb::put, "/api/groups/canvases/c/elements"},
      {http::Verb::post, "/api/students/profile"},    {http::Verb::put, "/api/students/assigned-tests"},
      {http::Verb::get, "/api/students/fake-tests/generate"}, {http::Verb::post, "/api/analytics/progress"},
      {http::Verb::post, "/api/adaptive-learning/path"},      {http::Verb::put, "/api/ai/chat"},
  };
  for (auto [verb, path] : refused) {
    auto res = client.request(verb, path);
    EXPECT_EQ(status_of(res), 405u) << path;
    // Unlike the 401 answers, a 405 carries no error text.
    EXPECT_TRUE(res.body().empty()) << path;
  }
}

// Each owned row against its owner and a stranger of every role: nobody reads or changes another's.
TEST_F(ToolAuthorization, OwnedRowsStayWithTheirOwners) {
  auto& owner = world().as("owner");
  // The id serves as a marker: finding it in a stranger's list means a row of the owner's leaked.
  const auto owner_id = world().id_of("owner");
  // The owner's rows: a deck with a card, a session, a group with a canvas, an invite, a chat turn.
  const auto deck = text_of(body_of(owner.post_json("/api/flashcards/decks", object{{"title", "Mine"}})), "id");
  model::Flashcard card;
  card.deckId = deck;
  card.front = "f";
  card.back = "b";
  // Reassigned because the id used in the requests below comes from the stored row. The deckId set
  // above is what ties the card to the owner.
  card = world().store().flashcard().create(card);
  // Quality 4 is the baseline. Strangers send 1 below, so a review that slipped through would show
  // in the final check.
  ASSERT_EQ(status_of(owner.post_json("/api/flashcards/review", object{{"flashcardId", card.id}, {"quality", 4}})), 200u);
  owner.post_json("/api/focus/sessions", object{{"duration", 30}});
  const auto group = text_of(body_of(owner.post_json("/api/groups", object{{"name", "Private"}})), "id");
  model::SharedCanvas canvas;
  canvas.groupId = group;
  canvas.title = "Board";
  canvas = world().store().sharedCanvas().create(canvas);
  const auto canvas_path = "/api/groups/canvases/" + canvas.id + "/elements";
  // Asserted, since the refusals below prove little unless the canvas works for its owner and
  // holds an element.
  ASSERT_EQ(status_of(owner.post_json(canvas_path, object{{"text", "secret"}})), 201u);
  owner.post_json("/api/groups/invites", object{{"groupId", group}});
  owner.post_json("/api/ai/chat", object{{"role", "user"}, {"content", "private question"}});

  for (auto role : {"STUDENT", "TEACHER", "PARENT", "ADMIN"}) {
    auto& other = world().as(std::string("role") + role, role);
    // Another user's card gets the same 404 as the unknown card "x", so the status doesn't reveal
    // that it exists.
    EXPECT_EQ(status_of(other.post_json("/api/flashcards/review", object{{"flashcardId", card.id}, {"quality", 1}})),
              404u)
        << role;
    EXPECT_EQ(status_of(other.get(canvas_path)), 403u) << role;
    EXPECT_EQ(status_of(other.post_json(canvas_path, object{{"text", "x"}})), 403u) << role;
    EXPECT_EQ(status_of(other.post_json("/api/groups/invites", object{{"groupId", group}})), 403u) << role;
    for (const char* path : {"/api/flashcards/decks", "/api/focus/sessions", "/api/groups", "/api/groups/invites"}) {
      // The role clients may have rows of their own from earlier tests, so the lists can't be
      // expected to be empty; the raw body is searched for the owner's id instead.
      EXPECT_EQ(other.get(path).body().find(owner_id), std::string::npos) << role << " " << path;
    }
    auto history = other.get("/api/ai/chat");
    EXPECT_EQ(history.body().find("private question"), std::string::npos) << role;
    // Comes after the history check and must clear only the caller's own chat. The owner's total
    // at the end shows whether it went further.
    other.request(http::Verb::delete_, "/api/ai/chat");
  }
  // Nothing of the owner's changed.
  EXPECT_EQ(world().store().flashcardReview().find_by_flashcard_id(card.id)->quality, 4);
  // Still the one message after four strangers, the administrator among them, each deleted their
  // chat.
  EXPECT_EQ(body_of(owner.get("/api/ai/chat")).at("total"), 1);
  // One element, "secret"; had the four refused posts been stored, there would be five.
  EXPECT_EQ(body_of(owner.get(canvas_path)).as_array().size(), 1u);
  EXPECT_EQ(body_of(owner.get("/api/groups/invites")).as_array().size(), 1u);
}
