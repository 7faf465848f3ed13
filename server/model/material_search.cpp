/*
 * Turns free text into search terms and runs them as a ranked full-text query in the syntax of the
 * connected database. A question goes through search_terms, which splits it into lower-case words
 * and trims them; search_materials then builds one statement for the dialect, restricted by a
 * filter such as the one from readable_materials, and decodes the rows. The terms must come from
 * search_terms, because the query builders place them between quotes and operators without
 * escaping.
 */
#include "model/material_search.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "model/repository.hpp"
#include "model/statement_building.hpp"

namespace tavrel::model {

namespace {

// Question and function words (Slovenian and English) that say nothing about a subject.
constexpr std::string_view kFunctionWords[] = {
    "kaj",    "kako",   "zakaj", "kje",    "kdo",    "koga",   "komu",    "kdaj",    "kateri", "katera",
    "katero", "katere", "ali",   "ter",    "tega",   "temu",   "teh",     "tej",     "kot",    "lahko",
    "jih",    "nam",    "vam",   "ima",    "imajo",  "zelo",   "tudi",    "samo",    "sem",    "smo",
    "ste",    "bil",    "bila",  "bilo",   "biti",   "sta",    "ker",     "če",      "kajti",  "razloži",
    "povej",  "prosim", "opiši", "naredi", "izpiši", "moj",    "moja",    "moje",    "tvoj",   "naj",
    "the",    "and",    "what",  "how",    "why",    "who",    "when",    "where",   "which",  "that",
    "this",   "with",   "for",   "are",    "was",    "were",   "does",    "can",     "you",    "your",
    "about",  "from",   "explain", "tell", "please", "into",   "than",    "then",    "there",  "their",
    "they",   "have",   "has",   "not",    "but",    "its"};

// Rows read as materials, as the repository reads them.
struct MaterialRows : Repository<Material> {
  using Repository::entity_of;
};

// One code point of UTF-8 text at `i` (advancing `i`); 0 for a malformed sequence.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  // Needs i below text.size(). On a bad sequence i stays at the first byte that did not fit, so
  // the next call starts there and the scan still moves forward. Example: the bytes C4 8D give 4
  // from the lead and 0x0D from the second, so (4 << 6) | 0x0D = 0x10D, which is č.
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  // A continuation byte (0x80 to 0xBF) in lead position gets -1 and is rejected below.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead >= 0xF8) return 0;
  char32_t cp = lead & (0x3F >> extra);
  for (; extra > 0; --extra) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return cp;
}

// Letters and digits; punctuation, symbols and spaces of the common blocks are not.
bool is_word_char(char32_t cp) {
  if (cp < 0x80) return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the Latin-1 letters.
  if (cp < 0xC0 || cp == 0xD7 || cp == 0xF7) return false;
  if (cp >= 0x2000 && cp <= 0x2BFF) return false;  // punctuation, symbols, arrows, shapes
  if (cp >= 0x3000 && cp <= 0x303F) return false;  // CJK punctuation
  if (cp >= 0xFE00 && cp <= 0xFE6F) return false;  // variation selectors, small and vertical forms
  if (cp >= 0xFF00 && cp <= 0xFF20) return false;  // full-width punctuation
  return cp < 0x1F000;                             // emoji and pictographs are not words
}

// Lower case for ASCII, Latin-1, Latin Extended-A (č, š, ž, ...) and basic Cyrillic.
char32_t to_lower(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
  // In these ranges a capital is even and its small letter follows: Č 0x10C becomes 0x10D. In the
  // next line's ranges the capital is odd: Ž 0x17D becomes 0x17E.
  if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp % 2 == 0 ? cp + 1 : cp;
  if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return cp % 2 == 1 ? cp + 1 : cp;
  if (cp >= 0x410 && cp <= 0x42F) return cp + 32;
  if (cp >= 0x400 && cp <= 0x40F) return cp + 80;
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The qualifier is needed on SQLite, where the joined search table also has columns named title
// and content.
std::string select_list(const TableShape& table, std::string_view qualifier) {
  std::string out;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::string(qualifier) + table.columns[i];
  }
  return out;
}

// The search in each dialect's own full-text syntax; `within` runs over the materials table alone.
Statement search_statement(Dialect dialect, const std::vector<std::string>& terms, const Condition& within,
                           std::size_t limit) {
  // Needs at least one term: with none, the PostgreSQL form would have an empty expression before
  // "AS query".
  const auto& table = Material::table().shape();
  Statement out;
  // The filter runs in a subselect of its own, so its column names cannot clash with those of the
  // joined search table. It must be added after the match parameter, to keep parameters in the
  // order of the text.
  auto add_within = [&] {
    out.text += " AND materials.id IN (SELECT id FROM materials WHERE ";
    append_condition(out, within);
    out.text += ')';
  };
  switch (dialect) {
    case Dialect::Sqlite: {
      std::string match;  // "term"* OR "term"*: each term a quoted prefix
      for (const auto& term : terms) match += (match.empty() ? "\"" : " OR \"") + term + "\"*";
      out.text = "SELECT " + select_list(table, "materials.") +
                 " FROM material_search JOIN materials ON materials.id = material_search.material_id"
                 " WHERE material_search MATCH ";
      append_param(out, match);
      add_within();
      // Title words weigh more than content words.
      out.text += " ORDER BY bm25(material_search, 0.0, 3.0, 1.0)";
      break;
    }
    case Dialect::Postgres: {
      out.text = "SELECT " + select_list(table, "materials.") + " FROM materials, (SELECT ";
      // Each term becomes its own prefix query, and || between them means "or".
      for (std::size_t i = 0; i < terms.size(); ++i) {
        if (i > 0) out.text += " || ";
        out.text += "to_tsquery('simple', ";
        append_param(out, terms[i] + ":*");
        out.text += ')';
      }
      const auto vector = material_search_vector_pg();
      out.text += " AS query) search WHERE " + vector + " @@ search.query";
      add_within();
      out.text += " ORDER BY ts_rank(" + vector + ", search.query) DESC";
      break;
    }
    case Dialect::MySql: {
      // Words without a sign in front are optional in boolean mode, so one match is enough. The
      // text is bound twice, for the condition and for the ranking.
      std::string against;  // term* term*: any of the word beginnings
      for (const auto& term : terms) against += (against.empty() ? "" : " ") + term + "*";
      out.text = "SELECT " + select_list(table, "materials.") +
                 " FROM materials WHERE MATCH (search_text) AGAINST (";
      append_param(out, against);
      out.text += " IN BOOLEAN MODE)";
      add_within();
      out.text += " ORDER BY MATCH (search_text) AGAINST (";
      append_param(out, against);
      out.text += " IN BOOLEAN MODE) DESC";
      break;
    }
  }
  // Equal ranks are settled by age, newest first.
  out.text += ", materials.created_at DESC LIMIT ";
  append_param(out, static_cast<std::int64_t>(limit));
  return out;
}

}  // namespace

std::string material_search_vector_pg() {
  // The configuration is named explicitly because an index expression must be immutable, and the
  // one-argument form depends on a session setting. PostgreSQL uses the index only where a query
  // repeats its expression, so a change here also needs a new index.
  return "to_tsvector('simple'::regconfig, title || ' ' || left(content, " +
         std::to_string(kMaterialSearchedChars) + "))";
}

std::vector<std::string> lower_case_words(std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = next_code_point(text, i);
    // Malformed bytes come back as 0 and separate words just like punctuation.
    if (cp != 0 && is_word_char(cp)) {
      append_utf8(word, to_lower(cp));
    } else if (!word.empty()) {
      out.push_back(std::move(word));
      word.clear();
    }
  }
  // A word that reaches the end of the text has no separator after it to store it.
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

std::vector<std::string> search_terms(std::string_view text, std::size_t max_terms) {
  std::vector<std::string> out;
  for (auto& word : lower_case_words(text)) {
    if (out.size() >= max_terms) break;
    std::u32string letters;
    // Lengths count letters, not bytes: "čas" has four bytes but passes as three letters.
    for (std::size_t i = 0; i < word.size();) letters.push_back(next_code_point(word, i));
    if (letters.size() < 3 || letters.size() > 64) continue;
    if (std::find(std::begin(kFunctionWords), std::end(kFunctionWords), word) != std::end(kFunctionWords)) continue;
    // Slovenian words change their last letter with case and number; English adds one.
    if (letters.size() >= 5) letters.pop_back();
    std::string term;
    for (char32_t cp : letters) append_utf8(term, cp);
    // Repeats are checked after trimming, so "celica" and "celice" both become "celic" and give
    // one term.
    if (std::find(out.begin(), out.end(), term) == out.end()) out.push_back(std::move(term));
  }
  return out;
}

Filter<Material> readable_materials(const std::string& user_id) {
  // One matching branch is enough. The third goes through enrollment rows by student and does not
  // look at their status; the fourth goes through the courses the user teaches.
  return eq(&Material::studentId, user_id) || eq(&Material::teacherId, user_id) ||
         in_related(&Material::courseId, &CourseEnrollment::courseId, eq(&CourseEnrollment::studentId, user_id)) ||
         in_related(&Material::courseId, &Course::id, eq(&Course::teacherId, user_id));
}

std::vector<Material> search_materials(Database& db, const std::vector<std::string>& terms,
                                       const Filter<Material>& within, std::size_t limit) {
  if (terms.empty() || limit == 0) return {};
  const auto rows =
      db.query(search_statement(db.dialect(), terms, within.condition, limit), Material::table().shape().slots);
  std::vector<Material> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(MaterialRows::entity_of(row));
  return out;
}

}  // namespace tavrel::model
