#pragma once
// Flashcard schedules on the store: a deck's settings and its learner's parameters make the schedule,
// a card's review row holds its memory (cards last scheduled by ease alone get theirs converted when
// read), and each rating advances the memory and the ease schedule together, choosing the due time by
// the deck's scheduler, and is written to the review log.
//
//   auto w = learner_parameters(tx, student_id);
//   auto rated = rate_card(tx, deck, student_id, row, quality, now);   // inside a locking transaction
//   json["memory"] = memory_json(rated, w, now);
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "domain/spaced_repetition.hpp"
#include "model/store.hpp"

namespace tavrel::domain {

inline constexpr std::string_view kMemoryScheduler = "fsrs";
inline constexpr std::string_view kEaseScheduler = "sm2";

// The learner's fitted parameters, or the defaults before any fit.
srs::Parameters learner_parameters(const model::Repositories& repos, const std::string& user_id);
srs::DeckSchedule deck_schedule(const model::FlashcardDeck& deck, const srs::Parameters& w);

// The card's memory as its review row holds it (converted from ease and interval when it has none).
srs::Memory card_memory(const model::FlashcardReview& row, const srs::Parameters& w);

// {state, stability, difficulty, retrievability, due, lapses, reps}
boost::json::object memory_json(const model::FlashcardReview& row, const srs::Parameters& w, model::Timestamp now);

// Seconds from `now` to the due time each answer (0 "Pozabil" .. 4 "Perfektno") would give.
boost::json::array next_intervals(const model::FlashcardDeck& deck, const model::FlashcardReview& row,
                                  const srs::Parameters& w, model::Timestamp now);

// Applies the answer `quality` (0..4) to `row` and logs it; the caller's transaction (locking) writes.
void rate_card(model::Repositories& tx, const model::FlashcardDeck& deck, const std::string& student_id,
               model::FlashcardReview& row, int quality, model::Timestamp now,
               std::optional<int> duration_ms = std::nullopt);

// The card's memory rebuilt from its review log alone.
srs::Memory replay_card(const model::Repositories& repos, const model::FlashcardDeck& deck,
                        const std::string& card_id, const srs::Parameters& w);

}  // namespace tavrel::domain
