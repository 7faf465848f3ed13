// Flashcards and review logs as CSV: quoting, formulas kept harmless, a round trip, and refused input.
#include <gtest/gtest.h>

#include "domain/flashcard_csv.hpp"

using namespace tavrel;
using domain::CardRow;
using domain::CsvError;

namespace {

model::Flashcard card(std::string front, std::string back, std::string tags) {
  model::Flashcard c;
  c.front = std::move(front);
  c.back = std::move(back);
  c.tags = std::move(tags);
  return c;
}

}  // namespace

// ASSERT_EQ guards the row count before the loop indexes rows, so a wrong count ends the test
// instead of reading past the end. The second card has a line break inside a quoted cell, which
// must not be counted as a new row.
TEST(FlashcardCsv, CardsSurviveARoundTrip) {
  const std::vector<model::Flashcard> cards = {
      card("Glavno mesto, Slovenije?", "Ljubljana", "geo mesta"),
      card("Rekel je \"da\"", "vrstica 1\nvrstica 2", ""),
      card("=1+1", "-2", "@tag"),  // a spreadsheet would run these
      card("čšž ÄÖ", "日本", "x"),
  };
  const auto text = domain::cards_csv(cards);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "front,back,tags");
  // Cells that begin with =, - or @ are written with a leading apostrophe, which a spreadsheet
  // takes as text. Reading removes it again, so the loop below compares against the original
  // "=1+1", not "'=1+1".
  EXPECT_NE(text.find("'=1+1,'-2,'@tag\r\n"), std::string::npos);
  const auto rows = domain::read_cards_csv(text);
  ASSERT_EQ(rows.size(), cards.size());
  for (std::size_t i = 0; i < cards.size(); ++i) {
    EXPECT_EQ(rows[i].front, cards[i].front);
    EXPECT_EQ(rows[i].back, cards[i].back);
    EXPECT_EQ(rows[i].tags, cards[i].tags);
  }
}

TEST(FlashcardCsv, ReadsCommonFormsAndRefusesBrokenOnesByLine) {
  // The literal is split after \xBF because the following "a" is a hex digit and would be read as
  // part of the escape. The input has no header row, mixes LF and CRLF, and leaves the first
  // card's tags out; the blank line gives no row.
  auto rows = domain::read_cards_csv("\xEF\xBB\xBF" "a, b\n\n\"c\",d,t1 t2\r\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].back, "b");
  EXPECT_EQ(rows[1].tags, "t1 t2");

  const std::pair<std::string, std::string> refused[] = {
      {"front,back\nq\n", "line 2: a card needs front, back and optional tags"},
      {"q,a,t,extra\n", "line 1: a card needs front, back and optional tags"},
      {"q,a\n\"open,a\n", "line 2: a quote is not closed"},
      {"\"q\"x,a\n", "line 1: text after a closing quote"},
      {"q,\n", "line 1: front and back must not be empty"},
      {"q," + std::string(2001, 'a') + "\n", "line 1: a side is longer than 2000 characters"},
      {"q\xff,a\n", "the file is not UTF-8 text"},
  };
  for (const auto& [text, message] : refused) {
    try {
      domain::read_cards_csv(text);
      ADD_FAILURE() << "accepted: " << text.substr(0, 40);
    } catch (const CsvError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  std::string many;
  // The loop runs from 0 to 5000 inclusive, which makes 5001 cards.
  for (int i = 0; i <= 5000; ++i) many += "q,a\n";
  EXPECT_THROW(domain::read_cards_csv(many), CsvError);
}

TEST(FlashcardCsv, ReviewLogHasTheColumnsTheToolsRead) {
  model::FlashcardReviewLog a;
  a.flashcardId = "c1";
  a.reviewedAt = model::timestamp_from_ms(1'765'800'000'000);
  a.rating = 3;
  a.stateBefore = "relearning";
  a.durationMs = 4200;
  // The copy keeps the card and time, so the two rows differ only in rating, state and duration.
  // "relearning" is written as 3 and "new" as 0, and an unset duration becomes 0 rather than an
  // empty cell.
  model::FlashcardReviewLog b = a;
  b.rating = 1;
  b.stateBefore = "new";
  b.durationMs.reset();
  EXPECT_EQ(domain::review_log_csv({a, b}),
            "card_id,review_time,review_rating,review_state,review_duration\r\n"
            "c1,1765800000000,3,3,4200\r\n"
            "c1,1765800000000,1,0,0\r\n");
}
