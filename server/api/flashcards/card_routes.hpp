#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// The cards of the caller's decks and their review schedule:
//   DELETE /api/flashcards/decks/{deckId}, GET and POST /api/flashcards/decks/{deckId}/cards,
//   PUT and DELETE /api/flashcards/cards/{cardId}, GET /api/flashcards/review (due cards),
//   POST /api/flashcards/review/submit (a rating that moves the schedule).
void register_flashcard_cards(http::Router& router, Services& services);

}  // namespace tavrel::api
