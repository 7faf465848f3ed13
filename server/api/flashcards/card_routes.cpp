/*
 * Serves a learner's flashcards: editing cards and decks, listing what is due, taking ratings,
 * deck settings, CSV import and export, and a forecast. Each handler takes the session first and
 * reaches decks and cards only through conditions on that user's id. A card is paired with one
 * review record holding its schedule; creating and importing write both in one transaction, and
 * reading paths fill in records that are absent. Ratings advance that record and feed the review
 * log, from which the daily count of new cards is taken. The scheduling arithmetic itself is left
 * to the domain functions.
 */
#include "api/flashcards/card_routes.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/repeatable_action.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "domain/flashcard_csv.hpp"
#include "domain/flashcard_memory.hpp"
#include "domain/parameter_fitting.hpp"
#include "domain/study_activity.hpp"
#include "model/errors.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::Flashcard;
using model::FlashcardDeck;
using model::FlashcardReview;
using model::Query;

constexpr std::size_t kMaxSideLength = 2000;
// One hour, 3,600,000 ms, which also keeps the later cast to int in range.
constexpr std::int64_t kMaxAnswerMs = 60 * 60 * 1000;
constexpr std::int64_t kMaxNewCardsPerDay = 9999;

// Id and owner are tested in one query, so another learner's deck can't be told from one that
// doesn't exist. The handlers use the returned deck's id in their later queries, so this call has
// to come first.
FlashcardDeck own_deck(model::Store& store, const std::string& deck_id, const std::string& user_id) {
  auto deck = store.flashcardDeck().find_first(Query<FlashcardDeck>(
      model::eq(&FlashcardDeck::id, deck_id) && model::eq(&FlashcardDeck::studentId, user_id)));
  // The next line dereferences the deck unchecked and so counts on refuse not returning.
  if (!deck) refuse(404, "Deck not found");
  return std::move(*deck);
}

// The card when it lies in one of the caller's decks; anyone else's is answered as missing.
std::optional<Flashcard> find_own_card(model::Repositories& store, const std::string& card_id,
                                       const std::string& user_id) {
  // A card has no owner of its own; ownership comes from its deck, hence the sub-query on
  // studentId.
  auto card = store.flashcard().find_first(
      Query<Flashcard>(model::eq(&Flashcard::id, card_id) &&
                       model::in_related(&Flashcard::deckId, &FlashcardDeck::id,
                                         model::eq(&FlashcardDeck::studentId, user_id))));
  return card;
}

// Turns an absent card into a 404 for the handlers. submit_review uses find_own_card directly
// instead, because it runs on the transaction's repositories and answers with a different message.
Flashcard own_card(model::Store& store, const std::string& card_id, const std::string& user_id) {
  auto card = find_own_card(store, card_id, user_id);
  if (!card) refuse(404, "Flashcard not found");
  return std::move(*card);
}

// The card's review record, created (due at once) when it has none yet.
FlashcardReview review_of(model::Store& store, const Flashcard& card) {
  // The usual case is a single read. Only when that finds nothing is a record created, and losing
  // the race to another request ends in reading the winner's record.
  if (auto review = store.flashcardReview().find_by_flashcard_id(card.id)) return std::move(*review);
  FlashcardReview fresh;
  fresh.flashcardId = card.id;
  fresh.interval = 0;
  fresh.nextReview = model::now();
  fresh.lastReviewed = fresh.nextReview;
  try {
    return store.flashcardReview().create(fresh);
  } catch (const model::UniqueViolation&) {  // made by a concurrent request
    return *store.flashcardReview().find_by_flashcard_id(card.id);
  }
}

// Cards made before every card got its review record with it have none: theirs are made (due at
// once) together, in one transaction, and added to `reviews` (by card id).
void add_missing_reviews(model::Store& store, const std::vector<Flashcard>& cards,
                         std::map<std::string, FlashcardReview>& reviews) {
  // Holds pointers into `cards`, so that vector must not change while this function runs.
  std::vector<const Flashcard*> missing;
  for (const auto& card : cards) {
    if (!reviews.count(card.id)) missing.push_back(&card);
  }
  if (missing.empty()) return;
  std::map<std::string, FlashcardReview> made;
  try {
    // One transaction for the batch means that a single duplicate undoes all of its inserts, not
    // just the clashing one.
    store.transaction([&](model::Repositories& repos) {
      for (const Flashcard* card : missing) {
        FlashcardReview fresh;
        fresh.flashcardId = card->id;
        fresh.interval = 0;
        fresh.nextReview = model::now();
        fresh.lastReviewed = fresh.nextReview;
        made.emplace(card->id, repos.flashcardReview().create(fresh));
      }
    });
  } catch (const model::UniqueViolation&) {  // made by a concurrent request: read them
    // The rollback covers the database but not this map, which may already hold records that no
    // longer exist. It is emptied, and each missing card is looked up afresh. A card that still
    // has no record stays out of `reviews`, so callers must check their lookup: list_cards throws,
    // due_cards skips the card.
    made.clear();
    for (const Flashcard* card : missing) {
      if (auto review = store.flashcardReview().find_by_flashcard_id(card->id))
        made.emplace(card->id, std::move(*review));
    }
  }
  // merge keeps entries already present and moves over the rest; the keys can't clash, because
  // only cards absent from `reviews` were collected.
  reviews.merge(made);
}

// The memory part depends on the moment and on the learner's parameters, so the caller passes both
// in; a list uses one `now` for all its cards and stays consistent.
boost::json::object card_json(const Flashcard& card, const FlashcardReview& review, const domain::srs::Parameters& w,
                              model::Timestamp now) {
  auto json = card.to_json();
  json["reviewId"] = review.id;
  json["nextReview"] = model::format_iso8601(review.nextReview);
  json["memory"] = domain::memory_json(review, w, now);
  return json;
}

// The fallback covers a body without a usable text: create_card passes "medium", update_card the
// card's current value. A text other than the three words is refused rather than replaced.
std::string difficulty_of(const JsonBody& body, std::string fallback) {
  auto difficulty = body.trimmed_text("difficulty", 10);
  if (!difficulty) return fallback;
  if (*difficulty != "easy" && *difficulty != "medium" && *difficulty != "hard") {
    refuse_invalid("difficulty must be easy, medium or hard");
  }
  return std::move(*difficulty);
}

http::Response list_cards(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto deck = own_deck(services.store, ctx.param("deckId"), session.user.id);
  auto cards = services.store.flashcard().find_many(
      Query<Flashcard>(model::eq(&Flashcard::deckId, deck.id)).order_by(&Flashcard::createdAt));
  // The deck's review records in one query.
  std::map<std::string, FlashcardReview> reviews;
  for (auto& review : services.store.flashcardReview().find_many(Query<FlashcardReview>(model::in_related(
           &FlashcardReview::flashcardId, &Flashcard::id, model::eq(&Flashcard::deckId, deck.id))))) {
    // The pair initialises its key before its value, so flashcardId is copied before the record is
    // moved from.
    reviews.emplace(review.flashcardId, std::move(review));
  }
  // Must run before the loop below, which expects a record for each card.
  add_missing_reviews(services.store, cards, reviews);
  const auto w = domain::learner_parameters(services.store, session.user.id);
  const auto now = model::now();
  boost::json::array out;
  out.reserve(cards.size());
  for (const auto& card : cards) {
    auto review = reviews.find(card.id);
    // Reached when a card has no record even after the step above, for example because it was
    // deleted between the reads. The whole request fails instead of returning a partial list.
    if (review == reviews.end()) throw std::runtime_error("a card's review record vanished");
    auto json = card_json(card, review->second, w, now);
    json["nextIntervals"] = domain::next_intervals(deck, review->second, w, now);
    out.push_back(std::move(json));
  }
  return http::json_response(200, std::move(out));
}

http::Response create_card(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse_strict(ctx);
  // Ownership is settled before the card's fields are read, so an unknown deck is answered with
  // 404 even when front or back is missing as well.
  auto deck = own_deck(services.store, ctx.param("deckId"), session.user.id);
  Flashcard card;
  card.deckId = deck.id;
  auto front = body.trimmed_text("front", kMaxSideLength);
  auto back = body.trimmed_text("back", kMaxSideLength);
  if (!front || !back) refuse_invalid("front and back are required");
  card.front = std::move(*front);
  card.back = std::move(*back);
  card.difficulty = difficulty_of(body, "medium");
  FlashcardReview review;
  // Card and review record are made together or not at all, so a failure can't leave a card
  // without its schedule.
  services.store.transaction([&](model::Repositories& repos) {
    // The stored card replaces the local one because its id is needed for the review record just
    // below.
    card = repos.flashcard().create(card);
    review.flashcardId = card.id;
    review.interval = 0;
    // Due at once: creation times may run a little ahead of the clock, so use the clock.
    review.nextReview = model::now();
    review.lastReviewed = review.nextReview;
    review = repos.flashcardReview().create(review);
  });
  return http::json_response(
      201, card_json(card, review, domain::learner_parameters(services.store, session.user.id), model::now()));
}

http::Response update_card(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse_strict(ctx);
  auto card = own_card(services.store, ctx.param("cardId"), session.user.id);
  // Only the sides given are written, so an edit of the other side from another tab stays.
  std::vector<model::Assignment<Flashcard>> changes;
  if (auto front = body.trimmed_text("front", kMaxSideLength))
    changes.push_back(model::set(&Flashcard::front, *front));
  if (auto back = body.trimmed_text("back", kMaxSideLength))
    changes.push_back(model::set(&Flashcard::back, *back));
  // Tests for the key itself, so an absent field is left alone. When the key is there but yields
  // no text, the current difficulty is written back.
  if (body.object().contains("difficulty"))
    changes.push_back(model::set(&Flashcard::difficulty, difficulty_of(body, card.difficulty)));
  // The update reports failure when the card was removed after the ownership check, and that is
  // answered like any missing card.
  if (!services.store.flashcard().update_fields(card.id, changes)) refuse(404, "Flashcard not found");
  // Read again so that the answer shows the stored card, including a side changed meanwhile by
  // another request.
  card = own_card(services.store, card.id, session.user.id);
  return http::json_response(200, card_json(card, review_of(services.store, card),
                                            domain::learner_parameters(services.store, session.user.id),
                                            model::now()));
}

http::Response delete_card(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto card = own_card(services.store, ctx.param("cardId"), session.user.id);
  services.store.transaction([&](model::Repositories& repos) {
    // The review record goes before the card it points to, and the transaction keeps both if
    // either removal fails.
    repos.flashcardReview().remove_many(
        Query<FlashcardReview>(model::eq(&FlashcardReview::flashcardId, card.id)));
    repos.flashcard().remove(card.id);
  });
  return http::json_response(200, boost::json::object{{"success", true}});
}

http::Response delete_deck(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto deck = own_deck(services.store, ctx.param("deckId"), session.user.id);
  services.store.transaction([&](model::Repositories& repos) {
    // The order matters: the review records are found through the deck's card rows, so once the
    // cards were gone this query would match nothing and the records would be left behind. The
    // deck goes last, after everything that refers to it.
    repos.flashcardReview().remove_many(Query<FlashcardReview>(model::in_related(
        &FlashcardReview::flashcardId, &Flashcard::id, model::eq(&Flashcard::deckId, deck.id))));
    repos.flashcard().remove_many(Query<Flashcard>(model::eq(&Flashcard::deckId, deck.id)));
    repos.flashcardDeck().remove(deck.id);
  });
  return http::json_response(200, boost::json::object{{"success", true}});
}

constexpr std::int64_t kMaxDaysAhead = 30;

// New cards each deck has shown today (their first rating since UTC midnight).
std::map<std::string, int> new_cards_today(model::Store& store, const std::string& user_id,
                                           const std::vector<Flashcard>& cards, model::Timestamp now) {
  // Maps card ids to the caller's cards so that a log entry, which names only a card, can be
  // counted for a deck. The pointers are valid as long as `cards` is.
  std::map<std::string, const Flashcard*> by_id;
  for (const auto& card : cards) by_id.emplace(card.id, &card);
  std::map<std::string, int> out;
  using model::FlashcardReviewLog;
  // An entry counts when the card was in state "new" before the rating. The limit is the start of
  // the current UTC day: at 14:30 UTC, entries from 00:00 onwards are taken.
  for (const auto& entry : store.flashcardReviewLog().find_many(Query<FlashcardReviewLog>(
           model::eq(&FlashcardReviewLog::studentId, user_id) && model::eq(&FlashcardReviewLog::stateBefore, "new") &&
           model::ge(&FlashcardReviewLog::reviewedAt, model::Timestamp(std::chrono::floor<std::chrono::days>(now)))))) {
    // Ratings of cards no longer among the caller's cards are skipped, and the others count for
    // the deck the card lies in now.
    if (auto card = by_id.find(entry.flashcardId); card != by_id.end()) ++out[card->second->deckId];
  }
  return out;
}

// Collects the due cards of all the caller's decks in one pass, then builds one group per deck,
// sorted and cut to the deck's limit of new cards. The work runs on a single `now`, so the
// horizon, the daily count and the offered intervals agree.
http::Response due_cards(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto& store = services.store;
  const auto now = model::now();
  // Studying ahead: cards due within the next `ahead` days count as due now.
  auto horizon = now;
  if (ctx.query("ahead")) {
    const auto ahead = single_query(ctx, "ahead");
    std::int64_t days = 0;
    // The whole text must be digits: "7x" stops at the x and is refused. An empty text, or a
    // number too large for 64 bits, leaves days at 0, and the range check below refuses it.
    const bool whole = ahead && std::from_chars(ahead->data(), ahead->data() + ahead->size(), days).ptr ==
                                    ahead->data() + ahead->size();
    if (!whole || days < 1 || days > kMaxDaysAhead) refuse_invalid("ahead must be a whole number of days from 1 to 30");
    horizon += std::chrono::days(days);
  }
  auto decks = store.flashcardDeck().find_many(
      Query<FlashcardDeck>(model::eq(&FlashcardDeck::studentId, session.user.id))
          .order_by(&FlashcardDeck::createdAt, model::Order::Desc));
  // Sub-queries rather than lists of ids: a student with many cards would pass the dialects' parameter
  // limits.
  auto own_cards = model::in_related(&Flashcard::deckId, &FlashcardDeck::id,
                                     model::eq(&FlashcardDeck::studentId, session.user.id));
  auto cards = store.flashcard().find_many(Query<Flashcard>(own_cards));
  std::map<std::string, FlashcardReview> reviews;
  for (auto& review : store.flashcardReview().find_many(Query<FlashcardReview>(
           model::in_related(&FlashcardReview::flashcardId, &Flashcard::id, own_cards)))) {
    reviews.emplace(review.flashcardId, std::move(review));
  }
  // A card never reviewed is due; its record is made now so that it carries a reviewId.
  std::set<std::string> never_reviewed;
  for (const auto& card : cards) {
    if (!reviews.count(card.id)) never_reviewed.insert(card.id);
  }
  add_missing_reviews(store, cards, reviews);
  // Points into `cards`, which must stay unchanged until the answer is built; the review records
  // are copied.
  std::map<std::string, std::vector<std::pair<const Flashcard*, FlashcardReview>>> due_by_deck;
  for (const auto& card : cards) {
    auto it = reviews.find(card.id);
    if (it == reviews.end()) continue;  // removed while we read
    if (never_reviewed.count(card.id) || it->second.nextReview <= horizon)
      due_by_deck[card.deckId].emplace_back(&card, it->second);
  }
  const auto introduced = new_cards_today(store, session.user.id, cards, now);

  const auto w = domain::learner_parameters(store, session.user.id);
  boost::json::array groups;
  std::size_t total = 0;
  for (const auto& deck : decks) {
    auto found = due_by_deck.find(deck.id);
    // A deck with nothing due is left out. One whose due cards are all held back by the daily
    // limit still appears, with an empty list.
    if (found == due_by_deck.end()) continue;
    auto& due = found->second;
    // The longest overdue come first; cards due at the same moment keep the order in which they
    // were read.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.second.nextReview < b.second.nextReview; });
    // New cards beyond the deck's daily limit wait for another day.
    int new_left = std::numeric_limits<int>::max();
    if (deck.newCardsPerDay > 0) {
      auto shown = introduced.find(deck.id);
      // With a limit of 20 and 15 shown today, 5 remain. If the limit was lowered below the number
      // already shown, say 10 after 15, max gives 0 rather than -5.
      new_left = std::max(0, deck.newCardsPerDay - (shown == introduced.end() ? 0 : shown->second));
    }
    boost::json::array out;
    for (const auto& [card, review] : due) {
      // The counter drops only for cards in state New, because && stops at the first false test.
      // With new_left at 2, the tests see 2, 1 and 0: two new cards pass and the third is skipped,
      // while cards in other states pass regardless.
      if (domain::card_memory(review, w).state == domain::srs::CardState::New && new_left-- <= 0) continue;
      out.push_back(boost::json::object{{"id", card->id},
                                        {"front", card->front},
                                        {"back", card->back},
                                        {"difficulty", card->difficulty},
                                        {"reviewId", review.id},
                                        {"deckTitle", deck.title},
                                        {"subject", deck.subject},
                                        {"nextIntervals", domain::next_intervals(deck, review, w, now)}});
    }
    // Counts the cards actually sent, after the daily limit, so totalDue matches the lists.
    total += out.size();
    groups.push_back(boost::json::object{{"deckId", deck.id},
                                         {"deckTitle", deck.title},
                                         {"subject", deck.subject},
                                         {"cards", std::move(out)}});
  }
  return http::json_response(200, boost::json::object{{"totalDue", total}, {"decks", std::move(groups)}});
}

// Takes one rating. Input is checked first, then the first callback does all the writing through
// the transaction's repositories, and the second builds the answer from `review`, `w` and `now`,
// which the first has filled in.
http::Response submit_review(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse_strict(ctx);
  const auto review_id = body.required_id("reviewId");
  const auto quality = body.integer("quality", 0, 4);
  if (!quality) refuse_invalid("quality must be a whole number from 0 to 4");
  // How long the answer took, as the client measured it; kept in the review log when sensible.
  std::optional<int> duration_ms;
  // An absent duration is accepted and stays empty; one that is present but out of range or not
  // whole refuses the request.
  if (body.object().contains("durationMs")) {
    const auto duration = body.integer("durationMs", 0, kMaxAnswerMs);
    if (!duration) refuse_invalid("durationMs must be a whole number of milliseconds up to one hour");
    duration_ms = static_cast<int>(*duration);
  }

  // The schedule is read, advanced and written with the day's points in one locked step, so two reviews
  // sent at once advance it twice instead of both from the same state.
  FlashcardReview review;
  domain::srs::Parameters w{};
  model::Timestamp now{};
  return record_once(
      services.store, ctx, session.user.id,
      [&](model::Repositories& tx) {
        // The row is locked before it is read for scheduling, so a second rating waits and starts
        // from the advanced state.
        auto row = tx.flashcardReview().find_for_update(review_id);
        // Each lookup depends on the one before. An unknown review, a card of another learner and
        // a missing deck all end in the same 404, before anything is written.
        auto card = row ? find_own_card(tx, row->flashcardId, session.user.id) : std::nullopt;
        auto deck = card ? tx.flashcardDeck().find(card->deckId) : std::nullopt;
        if (!deck) refuse(404, "Review not found");
        now = model::now();
        domain::rate_card(tx, *deck, session.user.id, *row, static_cast<int>(*quality), now, duration_ms);
        // Qualities 0 and 1 count as forgotten, 2 to 4 as reviewed.
        domain::record_study_action(tx, session.user.id,
                                    *quality < 2 ? domain::StudyAction::CardForgotten
                                                 : domain::StudyAction::CardReviewed,
                                    0, now);
        w = domain::learner_parameters(tx, session.user.id);
        // Moved out last, because rate_card works on the row and its updated state is what the
        // answer shows.
        review = std::move(*row);
      },
      [&] {
        // The fitting service is optional, so a null pointer just skips the request.
        if (services.fitting) services.fitting->request(session.user.id);
        auto json = review.to_json();
        json["memory"] = domain::memory_json(review, w, now);
        return http::json_response(200, std::move(json));
      });
}

// A list of (re)learning steps in minutes from the body; nullopt when the field is absent.
std::optional<std::string> steps_of(const JsonBody& body, std::string_view name) {
  const auto* list = body.array(name, domain::srs::kMaxSteps);
  if (!list) return std::nullopt;
  std::vector<int> steps;
  for (const auto& item : *list) {
    // if_int64 gives null for text, booleans and fractional notation, so "10" in quotes and 10.0
    // are refused along with out-of-range values.
    const auto* minutes = item.if_int64();
    if (!minutes || *minutes < 1 || *minutes > domain::srs::kMaxStepMinutes) {
      body.refuse_field(name, "a list of at most 10 steps, each 1 to 1440 minutes");
    }
    steps.push_back(static_cast<int>(*minutes));
  }
  return domain::srs::format_steps(steps);
}

// Stored text that parse_steps can't read is shown as an empty list.
boost::json::array steps_json(const std::string& text) {
  boost::json::array out;
  for (int step : domain::srs::parse_steps(text).value_or(std::vector<int>{})) out.push_back(step);
  return out;
}

boost::json::object deck_settings_json(model::Store& store, const FlashcardDeck& deck, const std::string& user_id) {
  boost::json::object json{{"deckId", deck.id},
                           {"scheduler", deck.scheduler},
                           {"desiredRetention", deck.desiredRetention},
                           {"maximumInterval", deck.maximumInterval},
                           {"exactIntervals", deck.exactIntervals},
                           {"learningSteps", steps_json(deck.learningSteps)},
                           {"relearningSteps", steps_json(deck.relearningSteps)},
                           {"newCardsPerDay", deck.newCardsPerDay},
                           {"optimisation", nullptr}};
  // The fit is stored per user, not per deck, so all of a learner's decks show the same figures;
  // before the first fit the field stays null.
  if (auto fit = store.flashcardParameters().find_by(&model::FlashcardParameters::userId, user_id)) {
    json["optimisation"] = boost::json::object{{"reviews", fit->reviewCount},
                                               {"lossBefore", fit->lossBefore},
                                               {"lossAfter", fit->lossAfter},
                                               {"fittedAt", model::format_iso8601(fit->fittedAt)}};
  }
  return json;
}

http::Response read_deck_settings(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto deck = own_deck(services.store, ctx.param("deckId"), session.user.id);
  return http::json_response(200, deck_settings_json(services.store, deck, session.user.id));
}

// Changes are gathered while the fields are checked and written in one update at the end, so a
// single bad field leaves the deck as it was. Fields not in the body are not touched.
http::Response change_deck_settings(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse_strict(ctx);
  auto deck = own_deck(services.store, ctx.param("deckId"), session.user.id);
  std::vector<model::Assignment<FlashcardDeck>> changes;
  if (auto scheduler = body.trimmed_text("scheduler", 10)) {
    if (*scheduler != domain::kMemoryScheduler && *scheduler != domain::kEaseScheduler)
      refuse_invalid("scheduler must be fsrs or sm2");
    changes.push_back(model::set(&FlashcardDeck::scheduler, *scheduler));
  }
  // Testing for the key separates an absent field, which is left alone, from one with an unusable
  // value, which is refused.
  if (body.object().contains("desiredRetention")) {
    auto retention = body.number("desiredRetention", domain::srs::kMinRetention, domain::srs::kMaxRetention);
    if (!retention) refuse_invalid("desiredRetention must be a number from 0.70 to 0.99");
    changes.push_back(model::set(&FlashcardDeck::desiredRetention, *retention));
  }
  if (body.object().contains("maximumInterval")) {
    auto days = body.integer("maximumInterval", 1, domain::srs::kMaxIntervalLimit);
    if (!days) refuse_invalid("maximumInterval must be a whole number of days from 1 to 36500");
    changes.push_back(model::set(&FlashcardDeck::maximumInterval, static_cast<int>(*days)));
  }
  if (const auto* exact = body.object().if_contains("exactIntervals")) {
    if (!exact->is_bool()) refuse_invalid("exactIntervals must be true or false");
    changes.push_back(model::set(&FlashcardDeck::exactIntervals, exact->as_bool()));
  }
  if (const auto* limit = body.object().if_contains("newCardsPerDay")) {
    // Null for anything not stored as a signed integer, so 5.0 or "5" is refused. Zero is allowed
    // and switches the limit off.
    const auto* count = limit->if_int64();
    if (!count || *count < 0 || *count > kMaxNewCardsPerDay)
      refuse_invalid("newCardsPerDay must be a whole number from 0 (no limit) to 9999");
    changes.push_back(model::set(&FlashcardDeck::newCardsPerDay, static_cast<int>(*count)));
  }
  if (auto steps = steps_of(body, "learningSteps")) changes.push_back(model::set(&FlashcardDeck::learningSteps, *steps));
  if (auto steps = steps_of(body, "relearningSteps"))
    changes.push_back(model::set(&FlashcardDeck::relearningSteps, *steps));
  // A body without known fields skips the update and is answered with the current settings. A
  // failed update means that the deck was removed in the meantime.
  if (!changes.empty() && !services.store.flashcardDeck().update_fields(deck.id, changes))
    refuse(404, "Deck not found");
  deck = own_deck(services.store, deck.id, session.user.id);
  return http::json_response(200, deck_settings_json(services.store, deck, session.user.id));
}

// The filename goes between the quotes unescaped, so callers must pass plain names without quotes
// or line breaks, as the two fixed names here are.
http::Response csv_attachment(std::string body, const std::string& filename) {
  auto res = http::text_response(200, std::move(body), "text/csv; charset=utf-8");
  res.set(http::Field::content_disposition, "attachment; filename=\"" + filename + "\"");
  return res;
}

http::Response export_cards(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto deck = own_deck(services.store, ctx.param("deckId"), session.user.id);
  auto cards = services.store.flashcard().find_many(
      Query<Flashcard>(model::eq(&Flashcard::deckId, deck.id)).order_by(&Flashcard::createdAt));
  return csv_attachment(domain::cards_csv(cards), "cards.csv");
}

// The cards of a CSV text ({"csv": "..."}), all or none: one bad line refuses the whole import.
http::Response import_cards(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse_strict(ctx);
  auto deck = own_deck(services.store, ctx.param("deckId"), session.user.id);
  auto text = body.text("csv", services.config.max_body_bytes);
  if (!text) refuse_invalid("csv is required");
  std::vector<domain::CardRow> rows;
  try {
    // The whole text is parsed before the transaction opens, so a malformed line is refused
    // without any write.
    rows = domain::read_cards_csv(*text);
  } catch (const domain::CsvError& e) {
    // The reason names the line at fault, and the learner reads it as the answer's error.
    refuse(400, e.what());
  }
  if (rows.empty()) refuse(400, "the file holds no cards");
  // Covers failures while storing: if one row can't be written, the rows before it are undone too.
  services.store.transaction([&](model::Repositories& repos) {
    for (auto& row : rows) {
      Flashcard card;
      card.deckId = deck.id;
      card.front = std::move(row.front);
      card.back = std::move(row.back);
      card.tags = std::move(row.tags);
      // The stored card has the id that its review record refers to, so the card is created first.
      card = repos.flashcard().create(card);
      FlashcardReview review;
      review.flashcardId = card.id;
      review.interval = 0;
      review.nextReview = model::now();
      review.lastReviewed = review.nextReview;
      repos.flashcardReview().create(review);
    }
  });
  // The loop moved the texts out of the rows, but the vector keeps its length, so the count is
  // right.
  return http::json_response(201, boost::json::object{{"imported", rows.size()}});
}

constexpr std::int64_t kMaxExportedRatings = 200000;

http::Response export_review_log(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  // Sorted from the oldest, so for a learner with more ratings than the limit the earliest 200,000
  // are exported.
  auto log = services.store.flashcardReviewLog().find_many(
      Query<model::FlashcardReviewLog>(model::eq(&model::FlashcardReviewLog::studentId, session.user.id))
          .order_by(&model::FlashcardReviewLog::reviewedAt)
          .limit(kMaxExportedRatings));
  return csv_attachment(domain::review_log_csv(log), "review-log.csv");
}

constexpr int kForecastDays = 30;

// Cards due on each of the next 30 UTC days (overdue ones count today).
http::Response forecast(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto deck = own_deck(services.store, ctx.param("deckId"), session.user.id);
  const auto today = std::chrono::floor<std::chrono::days>(model::now());
  const auto end = today + std::chrono::days(kForecastDays);
  // There is no lower bound, so overdue cards are included. The upper bound is exclusive, which
  // keeps each day offset below kForecastDays and the index below within the vector.
  auto reviews = services.store.flashcardReview().find_many(Query<FlashcardReview>(
      model::in_related(&FlashcardReview::flashcardId, &Flashcard::id, model::eq(&Flashcard::deckId, deck.id)) &&
      model::lt(&FlashcardReview::nextReview, model::Timestamp(end))));
  std::vector<int> due(kForecastDays, 0);
  for (const auto& review : reviews) {
    const auto day = std::chrono::floor<std::chrono::days>(review.nextReview);
    // A card due three days from today lands in slot 3, one five days overdue in slot 0; the last
    // slot, 29, is the day before `end`.
    ++due[day <= today ? 0 : static_cast<std::size_t>((day - today).count())];
  }
  boost::json::array days;
  for (int i = 0; i < kForecastDays; ++i) {
    // The first ten characters of the ISO form are the date alone, as in 2024-05-01. Days without
    // due cards are listed with 0.
    days.push_back(boost::json::object{{"date", model::format_iso8601(model::Timestamp(today + std::chrono::days(i))).substr(0, 10)},
                                       {"due", due[static_cast<std::size_t>(i)]}});
  }
  return http::json_response(200, boost::json::object{{"deckId", deck.id}, {"days", std::move(days)}});
}

}  // namespace

// The handlers read deckId and cardId by name through ctx.param, so the placeholders in these
// paths must keep those names.
void register_flashcard_cards(http::Router& router, Services& services) {
  router.route("/api/flashcards/decks/{deckId}")
      .del(endpoint(services, {.log_message = "Error deleting flashcard deck:"}, delete_deck));
  router.route("/api/flashcards/decks/{deckId}/settings")
      .get(endpoint(services, {.log_message = "Error fetching deck settings:"}, read_deck_settings))
      .put(endpoint(services, {.log_message = "Error changing deck settings:"}, change_deck_settings));
  router.route("/api/flashcards/decks/{deckId}/export")
      .get(endpoint(services, {.log_message = "Error exporting flashcards:"}, export_cards));
  router.route("/api/flashcards/decks/{deckId}/import")
      .post(endpoint(services, {.log_message = "Error importing flashcards:"}, import_cards));
  router.route("/api/flashcards/decks/{deckId}/forecast")
      .get(endpoint(services, {.log_message = "Error fetching the review forecast:"}, forecast));
  router.route("/api/flashcards/review-log")
      .get(endpoint(services, {.log_message = "Error exporting the review log:"}, export_review_log));
  router.route("/api/flashcards/decks/{deckId}/cards")
      .get(endpoint(services, {.log_message = "Error fetching flashcards:"}, list_cards))
      .post(endpoint(services, {.log_message = "Error creating flashcard:"}, create_card));
  router.route("/api/flashcards/cards/{cardId}")
      .put(endpoint(services, {.log_message = "Error updating flashcard:"}, update_card))
      .del(endpoint(services, {.log_message = "Error deleting flashcard:"}, delete_card));
  router.route("/api/flashcards/review")
      .get(endpoint(services, {.log_message = "Error fetching due flashcards:"}, due_cards));
  router.route("/api/flashcards/review/submit")
      .post(endpoint(services, {.log_message = "Error submitting flashcard review:"}, submit_review));
}

}  // namespace tavrel::api
