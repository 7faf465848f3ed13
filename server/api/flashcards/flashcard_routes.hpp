#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET and POST /api/flashcards/decks, POST /api/flashcards/review: the caller's decks and card reviews.
void register_flashcards(http::Router& router, Services& services);

}  // namespace tavrel::api
