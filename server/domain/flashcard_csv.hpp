#pragma once
// Flashcards and review logs as CSV (RFC 4180: comma separated, fields with commas, quotes or line
// breaks in double quotes, quotes doubled). Cards are "front,back,tags"; the review log has the columns
// the memory-model tools read: card_id, review_time (ms since 1970), review_rating (1 Again .. 4 Easy),
// review_state (the state before: 0 new, 1 learning, 2 review, 3 relearning), review_duration (ms).
//
// A text that a spreadsheet would run as a formula (=, +, -, @ first) is written with a leading
// apostrophe, which reading takes off again, so a round trip keeps the text as it was.
//
//   auto rows = read_cards_csv(text);          // throws CsvError("line 3: ...") on bad input
//   std::string out = cards_csv(cards);
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/entities.hpp"

namespace tavrel::domain {

struct CsvError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct CardRow {
  std::string front;
  std::string back;
  std::string tags;
};

inline constexpr std::size_t kMaxImportedCards = 5000;
inline constexpr std::size_t kMaxCsvSideLength = 2000;  // characters
inline constexpr std::size_t kMaxCsvTagsLength = 255;   // characters

// Cards from CSV text (an optional "front,back[,tags]" header first); at most kMaxImportedCards. Empty
// lines are skipped. Throws CsvError naming the line for anything else malformed: an open quote, a
// missing side, a side or tags too long, text that is not UTF-8, too many cards.
std::vector<CardRow> read_cards_csv(std::string_view text);

std::string cards_csv(const std::vector<model::Flashcard>& cards);
std::string review_log_csv(const std::vector<model::FlashcardReviewLog>& log);

}  // namespace tavrel::domain
