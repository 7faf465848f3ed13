/*
 * Answers requests to list and create flashcard decks and to rate one card. Each handler starts
 * with require_session, and the user id from that session filters what is read and owns a new
 * deck, so the request body cannot choose whose decks are touched. Both deck handlers shape their
 * answer through deck_json, which takes the card count as a separate argument. A review passes the
 * body check, the card lookup and owns_card, in that order, before anything is written.
 */
#include "api/flashcards/flashcard_routes.hpp"

#include <stdexcept>

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"
#include "api/common/session_guard.hpp"
#include "api/courses/course_fields.hpp"
#include "domain/study_activity.hpp"

namespace tavrel::api {

namespace {

using model::Flashcard;
using model::FlashcardDeck;
using model::FlashcardReview;
using model::Query;

constexpr std::size_t kMaxDeckSubjectLength = 100;

// The stored deck plus the card count the deck pages show.
boost::json::object deck_json(const FlashcardDeck& deck, std::int64_t cards) {
  // The same count goes out in two places: a deck with 12 cards gets cardCount 12 and
  // _count.flashcards 12, so the two must change together.
  auto json = deck.to_json();
  json["cardCount"] = cards;
  json["_count"] = boost::json::object{{"flashcards", cards}};
  return json;
}

http::Response list_decks(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto decks = services.store.flashcardDeck().find_many(
      Query<FlashcardDeck>(model::eq(&FlashcardDeck::studentId, session.user.id))
          .order_by(&FlashcardDeck::createdAt, model::Order::Desc));
  // Every deck's card count in one query.
  const auto counts = services.store.flashcard().count_by(
      &Flashcard::deckId, Query<Flashcard>(model::in_related(&Flashcard::deckId, &FlashcardDeck::id,
                                                             model::eq(&FlashcardDeck::studentId, session.user.id))));
  boost::json::array out;
  out.reserve(decks.size());
  for (const auto& deck : decks) {
    // A deck without cards forms no group in the count query, so its id is absent from the map and
    // it is shown with 0.
    auto count = counts.find(deck.id);
    out.push_back(deck_json(deck, count == counts.end() ? 0 : count->second));
  }
  return http::json_response(200, std::move(out));
}

http::Response create_deck(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  FlashcardDeck deck;
  deck.title = trim(body.required_text("title", kMaxTitleLength, "Title is required"));
  // Emptiness is tested after the trim, because a title made only of spaces has length before it
  // and none after.
  if (deck.title.empty()) refuse(400, "Title is required");
  deck.subject = body.text("subject", kMaxDeckSubjectLength).value_or("General");
  deck.studentId = session.user.id;
  deck.materialId = "default";
  // The row returned by the store replaces the local one, so the answer shows what create handed
  // back. A new deck has no cards yet, hence the 0 without a query.
  deck = services.store.flashcardDeck().create(deck);
  return http::json_response(201, deck_json(deck, 0));
}

// True when the card lies in one of the user's own decks.
bool owns_card(model::Store& store, const Flashcard& card, const std::string& user_id) {
  // Deck id and owner are matched in one query, so a card in another user's deck counts 0.
  return store.flashcardDeck().count(Query<FlashcardDeck>(model::eq(&FlashcardDeck::id, card.deckId) &&
                                                          model::eq(&FlashcardDeck::studentId, user_id))) > 0;
}

http::Response review_card(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  auto flashcard_id = body.id("flashcardId");
  // A review without its card is answered on the failure path, as any other broken request here.
  if (!flashcard_id) throw std::invalid_argument("flashcardId is required");
  const int quality = static_cast<int>(body.integer("quality", 0, 5).value_or(3));

  auto card = services.store.flashcard().find(*flashcard_id);
  // The null test must come first, since owns_card dereferences the card. A missing card and
  // another user's card get the same 404, so the answer does not reveal which ids exist.
  if (!card || !owns_card(services.store, *card, session.user.id)) refuse(404, "Flashcard not found");

  // Taken once, so the review row and the recorded activity carry the same moment.
  const auto now = model::now();
  FlashcardReview fresh;
  fresh.flashcardId = card->id;
  fresh.quality = quality;
  fresh.nextReview = now;
  fresh.lastReviewed = now;
  auto review = services.store.flashcardReview().upsert_by_flashcard_id(fresh, [&](FlashcardReview& row) {
    row.lastReviewed = now;
    row.quality = quality;
    row.interval = 1;
  });
  domain::record_study_action(services.store, session.user.id, domain::StudyAction::CardReviewed, 0, now);
  return http::json_response(200, review.to_json());
}

}  // namespace

void register_flashcards(http::Router& router, Services& services) {
  router.route("/api/flashcards/decks")
      .get(endpoint(services, {.log_message = "Error fetching flashcard decks:"}, list_decks))
      .post(endpoint(services, {.log_message = "Error creating flashcard deck:"}, create_deck));
  router.route("/api/flashcards/review")
      .post(endpoint(services, {.log_message = "Error reviewing flashcard:"}, review_card));
}

}  // namespace tavrel::api
