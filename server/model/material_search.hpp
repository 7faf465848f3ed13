#pragma once
// Materials: who may read them, and the full-text search over the ones a user may read. The search
// index lives in the database (SQLite FTS5, a PostgreSQL text-vector index, a MySQL FULLTEXT index;
// see migrations.cpp) and follows every write of a material by itself.
//
//   auto terms = search_terms("Kako poteka fotosinteza?");      // {"kako", "potek", "fotosintez"}
//   auto found = search_materials(store.database(), terms, readable_materials(uid), 3);
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/entities.hpp"
#include "model/query.hpp"
#include "model/statement.hpp"

namespace tavrel::model {

// The characters of a material's content that the index holds (PostgreSQL refuses a text vector
// beyond 1 MB, and a refused index entry would refuse the material's write).
inline constexpr std::size_t kMaterialSearchedChars = 100000;

// The indexed text vector on PostgreSQL: the index and the searches name the same expression.
std::string material_search_vector_pg();

// The words of a text (letters and digits), in lower case for ASCII, Latin and Cyrillic letters.
std::vector<std::string> lower_case_words(std::string_view text);

// The words of a free text worth searching for, each a word beginning: lower-case (ASCII), at least
// three letters long, function words dropped, a long word's last letter dropped so that its other
// endings match too ("fotosinteza" finds "fotosinteze"); at most `max_terms`, in order, without
// repeats. They hold letters and digits only, so no search syntax of any dialect can hide in them.
std::vector<std::string> search_terms(std::string_view text, std::size_t max_terms = 12);

// The materials a user may read: their own, and those of the courses they are enrolled in or teach.
Filter<Material> readable_materials(const std::string& user_id);

// The materials passing `within` that hold a word beginning with any of `terms` (as search_terms
// gives them), best match first, at most `limit`. No terms: none.
std::vector<Material> search_materials(Database& db, const std::vector<std::string>& terms,
                                       const Filter<Material>& within, std::size_t limit);

}  // namespace tavrel::model
