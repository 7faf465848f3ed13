/*
 * Converts flashcards to and from CSV text and writes review logs as CSV. Reading has two stages:
 * records_of splits the whole text into fields and remembers where each record starts, then
 * read_cards_csv checks the records and builds the rows. An error at either stage throws, so the
 * caller gets all the cards or none. put_field and taken_back are the two halves of the apostrophe
 * rule and have to change together.
 */
#include "domain/flashcard_csv.hpp"

#include <algorithm>
#include <cctype>

#include "base/utf8.hpp"
#include "domain/spaced_repetition.hpp"

namespace tavrel::domain {

namespace {

bool formula_like(std::string_view text) {
  return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
}

void put_field(std::string& out, std::string_view field) {
  // The apostrophe is added before the quoting test, so it lands inside the quotes: =A,B is
  // written as "'=A,B".
  std::string text = formula_like(field) ? "'" + std::string(field) : std::string(field);
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Drops an apostrophe only when a formula character follows: '=1 becomes =1, while 'tis and a lone
// apostrophe stay as they are.
std::string taken_back(std::string field) {
  if (field.size() > 1 && field[0] == '\'' && formula_like(std::string_view(field).substr(1))) field.erase(0, 1);
  return field;
}

std::string csv_trimmed(std::string_view text) {
  auto begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  auto end = text.find_last_not_of(" \t");
  return std::string(text.substr(begin, end - begin + 1));
}

std::string csv_lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 can be as plain char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The records of the text, each a list of fields, with the line each starts on.
struct CsvRecord {
  std::size_t line;
  std::vector<std::string> fields;
};

std::vector<CsvRecord> records_of(std::string_view text) {
  std::vector<CsvRecord> out;
  std::size_t line = 1, i = 0;
  // Left in place, the mark would become part of the first field and the header would not be
  // recognised.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // byte order mark
  while (i < text.size()) {
    CsvRecord record{line, {}};
    std::string field;
    bool quoted_field = false;
    while (true) {
      // A quote opens a quoted field only as its very first character; in a"b, or after a leading
      // space, it is ordinary text.
      if (i < text.size() && text[i] == '"' && field.empty() && !quoted_field) {
        quoted_field = true;
        ++i;
        while (true) {
          if (i >= text.size()) throw CsvError("line " + std::to_string(record.line) + ": a quote is not closed");
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          // Breaks inside quotes are counted too, so later records still report their true line.
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
        continue;
      }
      // The end of the text closes a field like a line break does, so the last record needs no
      // newline, and a final comma yields one more empty field.
      if (i >= text.size() || text[i] == '\n' || text[i] == '\r' || text[i] == ',') {
        record.fields.push_back(quoted_field ? field : csv_trimmed(field));
        field.clear();
        quoted_field = false;
        if (i < text.size() && text[i] == ',') {
          ++i;
          continue;
        }
        // CRLF, a lone CR and a lone LF each end one record and count as one line.
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
        ++line;
        break;
      }
      if (quoted_field) {
        throw CsvError("line " + std::to_string(record.line) + ": text after a closing quote");
      }
      field += text[i++];
    }
    // A line of only spaces or tabs is blank as well, since unquoted fields are trimmed; a lone
    // comma makes two fields and is kept.
    const bool blank = record.fields.size() == 1 && record.fields[0].empty();
    if (!blank) out.push_back(std::move(record));
  }
  return out;
}

}  // namespace

std::vector<CardRow> read_cards_csv(std::string_view text) {
  if (!is_valid_utf8(text)) throw CsvError("the file is not UTF-8 text");
  auto records = records_of(text);
  std::vector<CardRow> out;
  for (std::size_t r = 0; r < records.size(); ++r) {
    auto& fields = records[r].fields;
    const std::string where = "line " + std::to_string(records[r].line) + ": ";
    // Only the first non-blank record can be the header, in upper or lower case; a third column's
    // name is not checked.
    if (r == 0 && fields.size() >= 2 && csv_lower(fields[0]) == "front" && csv_lower(fields[1]) == "back") continue;
    if (fields.size() < 2 || fields.size() > 3) throw CsvError(where + "a card needs front, back and optional tags");
    CardRow row{taken_back(fields[0]), taken_back(fields[1]), fields.size() == 3 ? taken_back(fields[2]) : ""};
    if (row.front.empty() || row.back.empty()) throw CsvError(where + "front and back must not be empty");
    if (utf8_length(row.front) > kMaxCsvSideLength || utf8_length(row.back) > kMaxCsvSideLength)
      throw CsvError(where + "a side is longer than 2000 characters");
    if (utf8_length(row.tags) > kMaxCsvTagsLength) throw CsvError(where + "tags are longer than 255 characters");
    // Tested before the row is added, so 5000 cards pass and the next one throws.
    if (out.size() == kMaxImportedCards) throw CsvError("more than 5000 cards");
    out.push_back(std::move(row));
  }
  return out;
}

std::string cards_csv(const std::vector<model::Flashcard>& cards) {
  std::string out = "front,back,tags\r\n";
  for (const auto& card : cards) {
    put_field(out, card.front);
    out += ',';
    put_field(out, card.back);
    out += ',';
    put_field(out, card.tags);
    out += "\r\n";
  }
  return out;
}

std::string review_log_csv(const std::vector<model::FlashcardReviewLog>& log) {
  std::string out = "card_id,review_time,review_rating,review_state,review_duration\r\n";
  for (const auto& entry : log) {
    // A stored state that cannot be parsed is exported as New. The cast below makes CardState's
    // numeric values part of the file format.
    const auto state = srs::parse_state(entry.stateBefore).value_or(srs::CardState::New);
    out += entry.flashcardId + ',' + std::to_string(model::to_ms(entry.reviewedAt)) + ',' +
           std::to_string(entry.rating) + ',' + std::to_string(static_cast<int>(state)) + ',' +
           std::to_string(entry.durationMs.value_or(0)) + "\r\n";
  }
  return out;
}

}  // namespace tavrel::domain
