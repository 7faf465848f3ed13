// Flashcard decks and reviews, focus sessions, study groups, invites and canvas elements against the
// real server and store.
#include <chrono>
#include <optional>
#include <regex>
#include <set>

#include "api_test_helpers.hpp"
#include "model/group_records.hpp"
#include "model/peer_learning.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::array;
using boost::json::object;
using boost::json::value;

namespace {

// Drives the study, chat and study-room endpoints over HTTP with one client per account, then
// checks both the answers and the rows behind them. Accounts are reached through world().as(), and
// id_of() turns an account name into the id that stored rows carry. Rows outlive the test that
// made them, so exact list sizes hold because each test uses account names, groups and rooms of
// its own. Where a test needs rows HTTP does not write, thousands of rows, or an old timestamp, it
// goes through world().store() and then reads the effect back over HTTP.
class StudyTools : public SeededSuite {
 protected:

  // A card in a deck of `owner`'s, made directly in the store (no endpoint writes cards).
  static model::Flashcard card_of(const std::string& owner) {
    // The deck is stored first and the returned row is kept, because the card needs the deck's id.
    // The card has no owner field set here: it belongs to whoever owns its deck, and the review
    // test depends on that when a second account is told the card is not found.
    model::FlashcardDeck deck;
    deck.title = "Seeded";
    deck.studentId = world().id_of(owner);
    deck = world().store().flashcardDeck().create(deck);
    model::Flashcard card;
    card.deckId = deck.id;
    card.front = "front";
    card.back = "back";
    return world().store().flashcard().create(card);
  }
};

}  // namespace

TEST_F(StudyTools, DecksAreCreatedWithDefaultsAndListedForTheirOwnerOnly) {
  auto& ana = world().as("deckana");
  auto& bor = world().as("deckbor");
  // The quotes and SQL in the title must come back unchanged, as plain text. The empty subject
  // counts as missing and becomes "General".
  auto res = ana.post_json("/api/flashcards/decks", object{{"title", "'; DROP TABLE users; --"}, {"subject", ""}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  auto deck = body_of(res);
  EXPECT_EQ(deck.at("title"), "'; DROP TABLE users; --");
  EXPECT_EQ(deck.at("subject"), "General");
  EXPECT_EQ(deck.at("materialId"), "default");
  EXPECT_EQ(deck.at("studentId"), world().id_of("deckana").c_str());
  // A timestamp such as 2030-01-02T03:04:05.006Z has 24 characters: 10 for the date, the T, 12 for
  // the time with milliseconds, and the Z.
  EXPECT_EQ(text_of(deck, "createdAt").size(), 24u);

  res = ana.post_json("/api/flashcards/decks", object{{"title", "Biology"}, {"subject", "Science"}});
  ASSERT_EQ(status_of(res), 201u);
  const std::string biology = text_of(body_of(res), "id");
  // Both cards go into Biology and none into the first deck, so a count taken over all of the
  // owner's cards would show up as 2 on the wrong deck.
  for (int i = 0; i < 2; ++i) {
    model::Flashcard card;
    card.deckId = biology;
    card.front = "q";
    card.back = "a";
    world().store().flashcard().create(card);
  }

  auto decks = body_of(ana.get("/api/flashcards/decks")).as_array();
  ASSERT_EQ(decks.size(), 2u);
  // Decks are told apart by id, since this test does not fix the order of the list. Both count
  // fields must agree: 2 for Biology and 0 for the other.
  for (auto& d : decks) {
    const bool is_biology = d.at("id") == biology.c_str();
    EXPECT_EQ(d.at("_count").at("flashcards"), is_biology ? 2 : 0);
    EXPECT_EQ(d.at("cardCount"), is_biology ? 2 : 0);
  }
  EXPECT_TRUE(body_of(bor.get("/api/flashcards/decks")).as_array().empty());
}

// Each body is sent by an account that owns no decks, so one empty list at the end proves that
// none of the seven requests stored anything.
TEST_F(StudyTools, BadDeckRequestsStoreNothing) {
  auto& ana = world().as("badana");
  struct Case {
    std::string body;
    unsigned status;
  } cases[] = {{"{}", 400},
               {R"({"title":""})", 400},
               {R"({"title":5})", 400},
               {R"({"title":"ok","subject":["x"]})", 400},
               {R"({"title":")" + std::string(5000, 'x') + "\"}", 400},
               {"not json", 500},
               {"", 500}};
  for (auto& c : cases) {
    // The raw request() is used because post_json() takes a JSON object and could not send "not
    // json" or an empty body.
    auto res = ana.request(http::Verb::post, "/api/flashcards/decks", c.body, {{"Content-Type", "application/json"}});
    EXPECT_EQ(status_of(res), c.status) << c.body.substr(0, 40);
    // A body that cannot be parsed ends in the general failure answer, whereas a parsed body with
    // a bad field gets 400.
    if (c.status == 500) {
      EXPECT_EQ(error_text(res), "Internal server error");
    }
    EXPECT_EQ(res.body().find("DROP"), std::string::npos);
  }
  EXPECT_TRUE(body_of(ana.get("/api/flashcards/decks")).as_array().empty());
}

TEST_F(StudyTools, ReviewCreatesThenUpdatesOneRowOnOwnCardsOnly) {
  auto& ana = world().as("reviewana");
  auto& bor = world().as("reviewbor");
  auto card = card_of("reviewana");

  // Quality 0 counts as missing, so the new review is stored with 3. The next request sends 5,
  // which is kept as given.
  auto first = ana.post_json("/api/flashcards/review", object{{"flashcardId", card.id}, {"quality", 0}});
  ASSERT_EQ(status_of(first), 200u) << first.body();
  auto created = body_of(first);
  EXPECT_EQ(created.at("quality"), 3);
  EXPECT_EQ(created.at("interval"), 1);
  EXPECT_EQ(created.at("nextReview"), created.at("lastReviewed"));

  auto second = body_of(ana.post_json("/api/flashcards/review", object{{"flashcardId", card.id}, {"quality", 5}}));
  // The same id shows that the second review changed the existing row. The store count below
  // confirms that one card still has one review.
  EXPECT_EQ(second.at("id"), created.at("id"));
  EXPECT_EQ(second.at("quality"), 5);
  EXPECT_EQ(second.at("interval"), 1);
  EXPECT_EQ(second.at("nextReview"), created.at("nextReview"));  // never moved forward
  EXPECT_EQ(world().store().flashcardReview().count(
                model::Query<model::FlashcardReview>(model::eq(&model::FlashcardReview::flashcardId, card.id))),
            1);

  // Someone else's card, or no card at all, is not found; the stored review stays as it was.
  auto res = bor.post_json("/api/flashcards/review", object{{"flashcardId", card.id}, {"quality", 1}});
  EXPECT_EQ(status_of(res), 404u);
  EXPECT_EQ(error_text(res), "Flashcard not found");
  EXPECT_EQ(status_of(ana.post_json("/api/flashcards/review", object{{"flashcardId", "no-such-card"}})), 404u);
  EXPECT_EQ(world().store().flashcardReview().find_by_flashcard_id(card.id)->quality, 5);

  // A review without its card takes the failure path; wrong types and ranges are refused.
  res = ana.post_json("/api/flashcards/review", object{{"quality", 4}});
  EXPECT_EQ(status_of(res), 500u);
  EXPECT_EQ(error_text(res), "Internal server error");
  // 6 and -1 lie outside the accepted range, the text "5" is not converted to a number, and 2.5 is
  // not a whole number. The card is the caller's own, so the 400 can come only from the quality.
  for (value quality : {value(6), value(-1), value("5"), value(2.5)}) {
    res = ana.post_json("/api/flashcards/review", object{{"flashcardId", card.id}, {"quality", quality}});
    EXPECT_EQ(status_of(res), 400u) << boost::json::serialize(quality);
  }
  EXPECT_EQ(status_of(ana.post_json("/api/flashcards/review", object{{"flashcardId", std::string(300, 'x')}})),
            400u);
  // The last accepted quality was 5, so reading 5 here shows that the failed and refused requests
  // above left the row alone.
  EXPECT_EQ(world().store().flashcardReview().find_by_flashcard_id(card.id)->quality, 5);
}

TEST_F(StudyTools, FocusSessionsTakeDefaultsAndListNewestFirst) {
  auto& ana = world().as("focusana");
  auto& bor = world().as("focusbor");
  struct Case {
    object body;
    int duration;
    const char* music;
  } cases[] = {{object{{"duration", 0}}, 25, "disabled"},  // 0 counts as missing
               {object{{"duration", 50}, {"music", true}}, 50, "enabled"},
               {object{{"music", "yes"}}, 25, "enabled"},
               {object{{"music", false}}, 25, "disabled"}};
  // The cases are posted in table order and the list check below relies on it: the row with music
  // false is stored last and must come first. Music is switched on by true or by the text "yes",
  // and left off by false or by leaving the field out.
  for (auto& c : cases) {
    auto res = ana.post_json("/api/focus/sessions", c.body);
    ASSERT_EQ(status_of(res), 201u) << res.body();
    auto row = body_of(res);
    EXPECT_EQ(row.at("duration"), c.duration);
    EXPECT_EQ(row.at("musicType"), c.music);
    EXPECT_EQ(row.at("pomodoroCycles"), 1);
    EXPECT_EQ(text_of(row, "completedAt").size(), 24u);
  }
  auto list = body_of(ana.get("/api/focus/sessions")).as_array();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.front().at("musicType"), "disabled");  // the last one stored comes first
  EXPECT_EQ(list.back().at("duration"), 25);
  // The timestamps are fixed-width text running from year down to milliseconds, so comparing the
  // strings compares the times. Equal values are allowed because two rows can be stored within one
  // millisecond.
  EXPECT_GE(list.front().at("createdAt").as_string(), list.back().at("createdAt").as_string());

  // Text, a negative number, a fraction and an overlong duration are refused, unlike 0, which
  // falls back to 25. The list must still hold the four accepted sessions afterwards.
  for (value duration : {value("abc"), value(-5), value(1.5), value(100000000)}) {
    EXPECT_EQ(status_of(ana.post_json("/api/focus/sessions", object{{"duration", duration}})), 400u);
  }
  // A body that is not a JSON object answers the endpoint's 500 and stores nothing.
  auto broken = ana.request(http::Verb::post, "/api/focus/sessions", "{not json", {{"Content-Type", "application/json"}});
  EXPECT_EQ(status_of(broken), 500u);
  EXPECT_EQ(body_of(broken).at("error"), "Internal server error");
  EXPECT_EQ(body_of(ana.get("/api/focus/sessions")).as_array().size(), 4u);
  EXPECT_TRUE(body_of(bor.get("/api/focus/sessions")).as_array().empty());
}

TEST_F(StudyTools, GroupsListWhereTheCallerIsAMember) {
  auto& ana = world().as("groupana");
  auto& bor = world().as("groupbor");
  auto res = ana.post_json("/api/groups", object{{"name", "Kemija"}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  auto group = body_of(res);
  // Ana signs in without asking for the teacher role, yet becomes the group's teacherId because
  // she created it. That also makes the group appear in her own list.
  EXPECT_EQ(group.at("teacherId"), world().id_of("groupana").c_str());
  EXPECT_TRUE(group.at("description").is_null());

  auto mine = body_of(ana.get("/api/groups")).as_array();
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine.front().at("id"), group.at("id"));
  EXPECT_TRUE(body_of(bor.get("/api/groups")).as_array().empty());

  // Bor sends the bad names because his list is still empty: a missing, empty, numeric or
  // 300-character name that slipped through would show up in it.
  for (auto body : {object{}, object{{"name", ""}}, object{{"name", 7}}, object{{"name", std::string(300, 'n')}}}) {
    EXPECT_EQ(status_of(bor.post_json("/api/groups", body)), 400u) << boost::json::serialize(body);
  }
  EXPECT_TRUE(body_of(bor.get("/api/groups")).as_array().empty());
}

TEST_F(StudyTools, InvitesHaveRandomCodesDefaultsAndNeedGroupMembership) {
  auto& ana = world().as("inviteana");
  auto& bor = world().as("invitebor");
  const std::regex code_form("[0-9A-Z]{6}");
  std::string codes[2];
  // The loop variable is a reference, so each pass writes its code into the array for the
  // comparison after the loop.
  for (auto& code : codes) {
    auto res = ana.post_json("/api/groups/invites", object{});
    ASSERT_EQ(status_of(res), 201u) << res.body();
    auto invite = body_of(res);
    code = text_of(invite, "code");
    // regex_match must cover the whole string, so a seventh character or a lower-case letter
    // fails.
    EXPECT_TRUE(std::regex_match(code, code_form)) << code;
    EXPECT_EQ(invite.at("title"), "Study Group Invite");
    EXPECT_EQ(invite.at("description"), "");
    EXPECT_EQ(invite.at("maxMembers"), 10);
    EXPECT_TRUE(invite.at("expiresAt").is_null());
    EXPECT_TRUE(invite.at("groupId").is_null());
    EXPECT_EQ(invite.at("creatorId"), world().id_of("inviteana").c_str());
  }
  // Six signs out of 36 give 36^6 = 2,176,782,336 codes. If they are drawn evenly, two invites
  // share one by chance about once in two billion runs.
  EXPECT_NE(codes[0], codes[1]);

  const std::string group_id = text_of(body_of(ana.post_json("/api/groups", object{{"name", "Fizika"}})), "id");
  auto res = ana.post_json("/api/groups/invites", object{{"groupId", group_id},
                                                        {"title", "Pridruži se"},
                                                        {"maxMembers", 4},
                                                        {"expiresAt", "2030-01-02T03:04:05.006Z"}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  EXPECT_EQ(body_of(res).at("groupId"), group_id.c_str());
  // The expiry must survive storage to the millisecond, so the sample ends in .006 and not in a
  // round second.
  EXPECT_EQ(body_of(res).at("expiresAt"), "2030-01-02T03:04:05.006Z");
  EXPECT_EQ(body_of(res).at("maxMembers"), 4);

  // A group the caller is not in, or no group at all.
  res = bor.post_json("/api/groups/invites", object{{"groupId", group_id}});
  // An existing group the caller is outside of answers 403, while a group id that matches nothing
  // answers 404.
  EXPECT_EQ(status_of(res), 403u);
  EXPECT_EQ(status_of(bor.post_json("/api/groups/invites", object{{"groupId", "no-such-group"}})), 404u);
  // None of these bodies names a group, so membership plays no part and the 400 comes from the
  // field itself: unreadable date text, a number as date, text or a negative number as member
  // limit, and an array as title.
  for (auto body : {object{{"expiresAt", "tomorrow"}}, object{{"expiresAt", 5}}, object{{"maxMembers", "ten"}},
                    object{{"maxMembers", -3}}, object{{"title", array{}}}}) {
    EXPECT_EQ(status_of(bor.post_json("/api/groups/invites", body)), 400u) << boost::json::serialize(body);
  }
  EXPECT_TRUE(body_of(bor.get("/api/groups/invites")).as_array().empty());
  // Three is the two default invites from the loop plus the one for "Fizika". Bor's refused
  // requests added nothing to either list.
  EXPECT_EQ(body_of(ana.get("/api/groups/invites")).as_array().size(), 3u);
}

TEST_F(StudyTools, CanvasElementsOfStoredGroupsAreForMembersOnly) {
  auto& ana = world().as("canvasana");
  auto& bor = world().as("canvasbor");
  auto& tea = world().as("canvastea", "TEACHER");

  // The community canvas has no stored group: every signed-in user may draw on it.
  auto res = ana.post_json("/api/groups/canvases/default-canvas/elements", object{});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  auto element = body_of(res);
  EXPECT_EQ(element.at("type"), "text");
  EXPECT_EQ(element.at("content"), "");
  // to_number converts whichever number kind the parser chose, so the check passes for 0 as well
  // as 0.0. as_double() would throw on a JSON integer.
  EXPECT_EQ(element.at("positionX").to_number<double>(), 0);
  EXPECT_EQ(element.at("positionY").to_number<double>(), 0);
  EXPECT_EQ(element.at("width").to_number<double>(), 100);
  EXPECT_EQ(element.at("height").to_number<double>(), 100);
  EXPECT_EQ(element.at("canvasId"), "default-canvas");
  res = bor.post_json("/api/groups/canvases/default-canvas/elements",
                      object{{"type", "rectangle"}, {"text", "box"}, {"positionX", -12.5}, {"width", 40}});
  ASSERT_EQ(status_of(res), 201u);
  EXPECT_EQ(body_of(res).at("positionX").to_number<double>(), -12.5);
  auto listed = body_of(bor.get("/api/groups/canvases/default-canvas/elements")).as_array();
  // The community canvas has one fixed id for everyone, so this exact count, and the one at the
  // end of the test, hold only while no other test draws on "default-canvas".
  ASSERT_EQ(listed.size(), 2u);
  // Elements come back in the order they were drawn, oldest first, and Bor sees what Ana drew.
  EXPECT_EQ(listed[0].at("id"), element.at("id"));

  // A canvas of a stored group: its teacher (who created it) and members only.
  const std::string group_id = text_of(body_of(tea.post_json("/api/groups", object{{"name", "Razred"}})), "id");
  // Ana's membership is written straight to the store. Bor gets no such row, and that is the whole
  // difference between their answers below.
  model::GroupMember member;
  member.groupId = group_id;
  member.studentId = world().id_of("canvasana");
  world().store().groupMember().create(member);
  // This canvas has an id of its own and points to the group through groupId, so access has to be
  // decided by following that link from the canvas id in the path.
  model::SharedCanvas canvas;
  canvas.groupId = group_id;
  canvas.title = "Board";
  canvas = world().store().sharedCanvas().create(canvas);
  const std::string path = "/api/groups/canvases/" + canvas.id + "/elements";

  EXPECT_EQ(status_of(ana.post_json(path, object{{"text", "member"}})), 201u);
  EXPECT_EQ(status_of(tea.post_json(path, object{{"text", "teacher"}})), 201u);
  EXPECT_EQ(body_of(tea.get(path)).as_array().size(), 2u);
  res = bor.get(path);
  EXPECT_EQ(status_of(res), 403u);
  // "member" is the text of Ana's element, so finding it in the refusal would mean that content
  // leaked. For the same reason the refusal's own wording must not contain that word.
  EXPECT_EQ(res.body().find("member"), std::string::npos);
  EXPECT_EQ(status_of(bor.post_json(path, object{{"text", "intruder"}})), 403u);
  EXPECT_EQ(body_of(ana.get(path)).as_array().size(), 2u);

  // Malformed fields and ids.
  for (auto body : {object{{"positionX", "left"}}, object{{"width", -5}}, object{{"type", 3}},
                    object{{"height", std::string("100")}}}) {
    // Ana may draw on this canvas, so the 400 is about the field. The text "100" is not accepted
    // as a height, and a width of -5 is refused although the negative position -12.5 was accepted
    // above.
    EXPECT_EQ(status_of(ana.post_json("/api/groups/canvases/default-canvas/elements", body)), 400u)
        << boost::json::serialize(body);
  }
  // An id of 100 characters is refused for its form with 400. The short id with quotes is taken as
  // an ordinary id that matches no stored canvas, and gets 403.
  EXPECT_EQ(status_of(ana.get("/api/groups/canvases/" + std::string(100, 'c') + "/elements")), 400u);
  EXPECT_EQ(status_of(ana.get("/api/groups/canvases/x'OR'1'='1/elements")), 403u);
  EXPECT_EQ(body_of(ana.get("/api/groups/canvases/default-canvas/elements")).as_array().size(), 2u);
}

TEST_F(StudyTools, CanvasesAreCappedAndListedInWindows) {
  auto& tea = world().as("captea", "TEACHER");
  const std::string group_id = text_of(body_of(tea.post_json("/api/groups", object{{"name", "Polno"}})), "id");
  // The group's own id stands in the place of a canvas id here, with no SharedCanvas row made for
  // it. Elements are then stored with canvasId equal to the group id, which the cleanup and the
  // seeding below use.
  const std::string path = "/api/groups/canvases/" + group_id + "/elements";

  EXPECT_EQ(status_of(tea.post_json(path, object{{"text", std::string(20001, 'x')}})), 400u);
  // A stroke of well-formed commands that would fill the canvas's answers is refused as too large.
  array stroke;
  // One command written in plain digits takes about 24 characters with its comma, so 5000 of them
  // make some 120,000 bytes, well over the 64,000 limit. Cut to 1000, the same stroke is about
  // 24,000 bytes and is accepted.
  for (int i = 0; i < 5000; ++i) stroke.push_back(array{"L", 12345.67, 12345.67});
  auto refused = tea.post_json(path, object{{"type", "path"}, {"path", stroke}});
  EXPECT_EQ(status_of(refused), 413u);
  EXPECT_NE(error_text(refused).find("at most 64000 bytes"), std::string::npos) << refused.body();
  stroke.resize(1000);
  EXPECT_EQ(status_of(tea.post_json(path, object{{"type", "path"}, {"path", stroke}})), 201u);
  // The accepted stroke must go before the seeding. Left in place it would count towards the cap:
  // 1 + 4997 + 3 = 5001, and the third "last" element would be refused.
  world().store().canvasElement().remove_many(
      model::Query<model::CanvasElement>(model::eq(&model::CanvasElement::canvasId, group_id)));
  // A canvas a few elements short of full, seeded in one go.
  world().store().transaction([&](model::Repositories& tx) {
    // 4997 seeded rows plus three posted over HTTP make exactly 5000, the cap, so the request
    // after those is the first to find the canvas full. One transaction spares thousands of
    // separate commits.
    for (int i = 0; i < 4997; ++i) {
      model::CanvasElement e;
      e.canvasId = group_id;
      e.type = "text";
      e.content = std::to_string(i);
      e.creatorId = world().id_of("captea");
      tx.canvasElement().create(e);
    }
  });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(status_of(tea.post_json(path, object{{"text", "last"}})), 201u);
  auto res = tea.post_json(path, object{{"text", "one too many"}});
  EXPECT_EQ(status_of(res), 409u);
  EXPECT_EQ(error_text(res), "Canvas is full");

  // Windows of 499 walk the whole canvas once, in order; the last, short one says no more follow.
  std::vector<std::string> seen;
  // An empty cursor means start at the beginning, so the first request carries no cursor
  // parameter. Later ones pass on the header value, encoded for use in a URL.
  std::string cursor;
  // Ten windows of 499 cover 4990 rows and the eleventh brings the last 10. The cursor header must
  // therefore be empty after window 10 and filled after windows 0 to 9.
  for (int window = 0; window < 11; ++window) {
    res = tea.get(path + "?limit=499" + (cursor.empty() ? "" : "&cursor=" + url_encode(cursor)));
    ASSERT_EQ(status_of(res), 200u) << res.body();
    const auto window_rows = body_of(res);
    for (const auto& e : window_rows.as_array()) seen.push_back(text_of(e, "id"));
    cursor = std::string(res["X-Next-Cursor"]);
    EXPECT_EQ(cursor.empty(), window == 10) << window;
  }
  ASSERT_EQ(seen.size(), 5000u);
  // 5000 ids seen and 5000 distinct ones together show that no row was repeated or skipped between
  // windows.
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 5000u);
  // Without a limit the canvas comes in windows of 100, and a cursor alone goes on from it.
  res = tea.get(path);
  auto first = body_of(res).as_array();
  ASSERT_EQ(first.size(), 100u);
  // The default window must follow the same order as the walk above: its last row is number 99,
  // and the row after its cursor is number 100.
  EXPECT_EQ(text_of(first[99], "id"), seen[99]);
  res = tea.get(path + "?cursor=" + url_encode(std::string(res["X-Next-Cursor"])));
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(text_of(body_of(res).at(0), "id"), seen[100]);

  // 0 and 501 lie outside the accepted limits and "ten" is not a number. A malformed cursor is
  // refused whether or not a limit comes with it, and does not restart the list.
  for (const char* query : {"?limit=0", "?limit=501", "?limit=ten", "?cursor=1", "?limit=5&cursor=nonsense"}) {
    EXPECT_EQ(status_of(tea.get(path + query)), 400u) << query;
  }
}

TEST_F(StudyTools, ChatTurnsAreCappedAndTheHistoryComesInWindowsOnRequest) {
  auto& ana = world().as("chatcap");
  // The limit is given in bytes; plain "a" takes one byte each, so this content is exactly one
  // byte too long.
  auto res = ana.post_json("/api/ai/chat", object{{"role", "user"}, {"content", std::string(32001, 'a')}});
  EXPECT_EQ(status_of(res), 400u);
  EXPECT_EQ(error_text(res), "Content is too long (at most 32000 bytes)");
  for (const char* text : {"one", "two", "three"}) {
    ASSERT_EQ(status_of(ana.post_json("/api/ai/chat", object{{"role", "user"}, {"content", text}})), 201u);
  }
  res = ana.get("/api/ai/chat?limit=2");
  auto first = body_of(res);
  // The total counts the whole history, 3, and not the two turns in this window.
  EXPECT_EQ(first.at("total"), 3);
  ASSERT_EQ(first.at("messages").as_array().size(), 2u);
  // Turns run oldest first, so the window of two holds "one" and "two", and "three" is left for
  // the cursor.
  EXPECT_EQ(first.at("messages").at(1).at("content"), "two");
  auto rest = body_of(ana.get("/api/ai/chat?limit=2&cursor=" + url_encode(std::string(res["X-Next-Cursor"]))));
  ASSERT_EQ(rest.at("messages").as_array().size(), 1u);
  EXPECT_EQ(rest.at("messages").at(0).at("content"), "three");
  EXPECT_EQ(body_of(ana.get("/api/ai/chat")).at("messages").as_array().size(), 3u);
}

TEST_F(StudyTools, MessagesChatAndSharedWorkComeInWindowsOfAHundred) {
  auto& tea = world().as("windowtea", "TEACHER");
  auto& ana = world().as("windowana");
  const auto teacher_id = world().id_of("windowtea");
  const auto ana_id = world().id_of("windowana");
  const std::string group_id = text_of(body_of(tea.post_json("/api/groups", object{{"name", "Okna"}})), "id");
  model::Course course;
  course.title = "Okna";
  course.teacherId = teacher_id;
  course = world().store().course().create(course);
  // 101 rows of each list, seeded in one go.
  world().store().transaction([&](model::Repositories& tx) {
    model::CourseForum forum;
    forum.courseId = course.id;
    forum = tx.courseForum().create(forum);
    // 101 is the smallest number that spills over a window of 100: it leaves a single row for the
    // second request.
    for (int i = 0; i < 101; ++i) {
      const auto n = std::to_string(i);
      model::GroupMessage message;
      message.groupId = group_id;
      message.userId = teacher_id;
      message.content = n;
      // This repository is built on tx.database(), so its rows belong to the same transaction as
      // those made through tx itself.
      model::groupMessages(tx.database()).create(message);
      model::CourseForumMessage post;
      post.forumId = forum.id;
      post.userId = teacher_id;
      post.title = n;
      post.content = n;
      tx.courseForumMessage().create(post);
      model::AIChatMessage turn;
      turn.userId = ana_id;
      turn.role = "user";
      turn.content = n;
      tx.aIChatMessage().create(turn);
      model::PeerSubmission work;
      work.authorId = ana_id;
      work.title = n;
      model::peerSubmissions(tx.database()).create(work);
    }
  });

  struct List {
    HttpClient& caller;
    std::string path;
    const char* rows;  // the field holding the rows, or none for a bare list
  } lists[] = {{tea, "/api/groups/" + group_id + "/messages", nullptr},
               {tea, "/api/course-forum?courseId=" + course.id, nullptr},
               {ana, "/api/ai/chat", "messages"},
               {ana, "/api/peer-review/submissions", "submissions"}};
  for (auto& list : lists) {
    // The rows are returned by value, since the parsed body they come from ends with the lambda. A
    // null field name means that the body itself is the array.
    const auto rows_of = [&](const http::Response& res) {
      auto body = body_of(res);
      return list.rows ? body.at(list.rows).as_array() : body.as_array();
    };
    auto res = list.caller.get(list.path);
    ASSERT_EQ(status_of(res), 200u) << list.path << res.body();
    auto first = rows_of(res);
    EXPECT_EQ(first.size(), 100u) << list.path;
    const std::string cursor(res["X-Next-Cursor"]);
    ASSERT_FALSE(cursor.empty()) << list.path;
    // The forum path already has a query (courseId), so its cursor is joined with "&"; the other
    // paths have none and need "?".
    const char join = list.path.find('?') == std::string::npos ? '?' : '&';
    res = list.caller.get(list.path + join + "cursor=" + url_encode(cursor));
    ASSERT_EQ(status_of(res), 200u) << list.path << res.body();
    auto rest = rows_of(res);
    // The shared-work list holds other tests' rows too; the other lists end here.
    if (!list.rows || std::string_view(list.rows) != "submissions") {
      EXPECT_EQ(rest.size(), 1u) << list.path;
      EXPECT_TRUE(std::string(res["X-Next-Cursor"]).empty()) << list.path;
    }
    ASSERT_FALSE(rest.empty()) << list.path;
    // The second window must start after the last row of the first one and not repeat it. This
    // check also holds for the shared-work list, whose length is not known here.
    EXPECT_NE(rest.at(0).at("id"), first.back().at("id")) << list.path;
    EXPECT_EQ(status_of(list.caller.get(list.path + join + "cursor=nodot")), 400u) << list.path;
  }
  EXPECT_EQ(body_of(ana.get("/api/ai/chat")).at("total"), 101);
}

TEST_F(StudyTools, ASeatNobodyHoldsIsFreedOnceItsHolderIsLongUnseen) {
  auto& ana = world().as("seatana");
  auto& bor = world().as("seatbor");
  auto& cid = world().as("seatcid");
  auto& dan = world().as("seatdan");
  auto res = ana.post_json("/api/study-rooms", object{{"name", "Sedeži"}, {"maxParticipants", 3}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  const std::string room_id = text_of(body_of(res).at("room"), "id");
  const std::string join = "/api/study-rooms/" + room_id + "/join";
  // Three joins fill the three seats. Dan's 409 confirms that the room is full, so his later
  // success can come only from a seat that was freed.
  for (auto* who : {&ana, &bor, &cid}) ASSERT_EQ(status_of(who->post_json(join, object{})), 200u);
  EXPECT_EQ(status_of(dan.post_json(join, object{})), 409u);

  using model::StudyRoomParticipant;
  // Sets a seat's last-seen time (and the connection holding it) as if that much time had passed.
  const auto age_seat = [&](const std::string& name, std::chrono::minutes ago, std::optional<std::string> node) {
    auto seat = world().store().studyRoomParticipant().find_first(model::Query<StudyRoomParticipant>(
        model::eq(&StudyRoomParticipant::roomId, room_id) &&
        model::eq(&StudyRoomParticipant::userId, world().id_of(name))));
    // A failing ASSERT leaves only this lambda and not the test, but it does so before the empty
    // seat would be dereferenced.
    ASSERT_TRUE(seat) << name;
    seat->lastSeenAt = model::now() - ago;
    seat->node = std::move(node);
    world().store().studyRoomParticipant().update(*seat);
  };
  // Reads the room over HTTP as Ana and returns the ids of those seated. The read can itself free
  // a stale seat, so calling this may change the room. Rooms of other tests are skipped, and the
  // reported participant count must match the list.
  const auto seated = [&] {
    std::set<std::string> ids;
    auto rooms = body_of(ana.get("/api/study-rooms")).at("rooms");
    for (const auto& room : rooms.as_array()) {
      if (room.at("id") != room_id.c_str()) continue;
      for (const auto& p : room.at("participants").as_array()) ids.insert(text_of(p, "id"));
      EXPECT_EQ(room.at("currentParticipants"), static_cast<std::int64_t>(ids.size()));
    }
    return ids;
  };

  // Bor went away after taking the seat over HTTP; a connection still holds Cid's; Ana was seen lately.
  age_seat("seatbor", std::chrono::minutes(6), std::nullopt);
  // Cid's seat is the oldest by far, yet it has a node set, so its age does not count. Bor at 6
  // minutes loses his seat and Ana at 4 keeps hers, which places the time limit between the two.
  age_seat("seatcid", std::chrono::minutes(60), "a-live-connection");
  age_seat("seatana", std::chrono::minutes(4), std::nullopt);
  // The join finds Bor's seat free.
  EXPECT_EQ(status_of(dan.post_json(join, object{})), 200u);
  EXPECT_EQ(seated(), (std::set<std::string>{world().id_of("seatana"), world().id_of("seatcid"),
                                             world().id_of("seatdan")}));

  // Joining again is being seen; a mere read frees a seat unseen too long.
  EXPECT_EQ(status_of(ana.post_json(join, object{})), 200u);
  auto ana_seat = world().store().studyRoomParticipant().find_first(model::Query<StudyRoomParticipant>(
      model::eq(&StudyRoomParticipant::roomId, room_id) &&
      model::eq(&StudyRoomParticipant::userId, world().id_of("seatana"))));
  ASSERT_TRUE(ana_seat);
  // Ana's seat was set back 4 minutes, so a last-seen time within the past 3 can come only from
  // her second join.
  EXPECT_GT(ana_seat->lastSeenAt, model::now() - std::chrono::minutes(3));
  age_seat("seatdan", std::chrono::minutes(6), std::nullopt);
  // No join happens between ageing Dan's seat and this check, so the read inside seated() is what
  // frees it. Bor's join afterwards takes the third seat again.
  EXPECT_EQ(seated(), (std::set<std::string>{world().id_of("seatana"), world().id_of("seatcid")}));
  EXPECT_EQ(status_of(bor.post_json(join, object{})), 200u);
}
