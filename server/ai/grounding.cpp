/*
 * Cuts materials into passages, scores each by how many search terms it holds and builds a context
 * for the model with a matching list of sources. ground_in_passages() picks by score within the
 * limits, then puts the chosen passages back in material and reading order so that each title is
 * written once. ground_in_material() skips the scoring and takes the start of one material.
 * Lengths are counted in bytes, so a cut without a natural boundary is moved back to the start of
 * a UTF-8 character.
 */
#include "ai/grounding.hpp"

#include <algorithm>

#include "model/material_search.hpp"

namespace tavrel::ai {

namespace {

struct Passage {
  std::size_t rank;  // of its material among the materials found
  std::size_t start;
  std::string text;
  std::size_t score;  // the terms it holds
};

// `at` moved back onto the first byte of a UTF-8 character.
std::size_t char_boundary(std::string_view text, std::size_t at) {
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Pieces of about `size` bytes that end at a sentence end, a line end or at least a space.
std::vector<std::pair<std::size_t, std::string_view>> split_passages(std::string_view text, std::size_t size) {
  std::vector<std::pair<std::size_t, std::string_view>> out;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.size();
    if (text.size() - start > size) {
      const std::string_view window = text.substr(start, size);
      std::size_t cut = std::string_view::npos;
      for (std::string_view mark : {"\n", ". ", "? ", "! "}) {
        const auto at = window.rfind(mark);
        // A mark counts only in the second half of the window, so that pieces don't get tiny; the
        // latest one wins. With size 700, a line end at 300 is ignored and a full stop at 500
        // gives cut 501, which leaves the stop in this piece and the space to the next, where it
        // is trimmed.
        if (at != std::string_view::npos && at >= size / 2 && (cut == std::string_view::npos || at > cut)) cut = at + 1;
      }
      if (cut == std::string_view::npos) {
        const auto space = window.rfind(' ');
        // The last space will do even in the first half; text without one is cut at `size`, moved
        // back to a whole character.
        cut = space != std::string_view::npos && space > 0 ? space + 1 : char_boundary(text, start + size) - start;
      }
      // At least one byte, or a size smaller than the first character could give cut 0 and the
      // loop would never advance.
      end = start + std::max<std::size_t>(cut, 1);
    }
    const auto piece = trimmed(text.substr(start, end - start));
    if (!piece.empty()) out.emplace_back(start, piece);
    start = end;
  }
  return out;
}

std::size_t terms_held(std::string_view passage, const std::vector<std::string>& terms) {
  const auto words = model::lower_case_words(passage);
  // Counts terms, not occurrences: a passage with the same word five times scores 1 for it.
  return static_cast<std::size_t>(std::count_if(terms.begin(), terms.end(), [&](const std::string& term) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return w.starts_with(term); });
  }));
}

// A title on one line.
std::string one_line(std::string_view text) {
  std::string out(text);
  std::replace_if(out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  return out;
}

std::string source_line(const model::Material& material) {
  const auto page = material_page(material);
  return "\n- " + one_line(material.title) + (page.empty() ? "" : " (" + page + ")");
}

}  // namespace

std::string material_page(const model::Material& material) {
  if (!material.courseId) return {};
  return "/dashboard/student/courses/" + *material.courseId + "/materials/" + material.id;
}

Grounding ground_in_passages(const std::vector<model::Material>& materials, const std::vector<std::string>& terms,
                             const PassageLimits& limits) {
  std::vector<Passage> candidates;
  for (std::size_t rank = 0; rank < materials.size(); ++rank) {
    const auto pieces = split_passages(materials[rank].content, limits.passage_chars);
    bool any = false;
    for (const auto& [start, text] : pieces) {
      if (const auto score = terms_held(text, terms); score > 0) {
        candidates.push_back({rank, start, std::string(text), score});
        any = true;
      }
    }
    // Found by its title (or by a word the index matched differently): its opening says what it is.
    if (!any && !pieces.empty()) candidates.push_back({rank, pieces.front().first, std::string(pieces.front().second), 0});
  }
  // Stable, so passages equal in score and rank stay in reading order.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Passage& a, const Passage& b) {
    return a.score != b.score ? a.score > b.score : a.rank < b.rank;
  });
  std::vector<Passage> chosen;
  std::size_t total = 0;
  for (auto& passage : candidates) {
    if (chosen.size() >= limits.passages) break;
    // Skips a passage that doesn't fit but goes on to shorter ones: with total_chars 1000, after
    // 600 bytes a passage of 500 is passed over and one of 300 is still taken. Titles are not
    // counted.
    if (total + passage.text.size() > limits.total_chars) continue;
    total += passage.text.size();
    chosen.push_back(std::move(passage));
  }
  // In the materials' order, and in reading order within each.
  std::sort(chosen.begin(), chosen.end(),
            [](const Passage& a, const Passage& b) { return a.rank != b.rank ? a.rank < b.rank : a.start < b.start; });

  Grounding out;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const auto& material = materials[chosen[i].rank];
    // Needs the passages of one material to be adjacent, which the sort by rank ensures.
    const bool first_of_material = i == 0 || chosen[i - 1].rank != chosen[i].rank;
    if (first_of_material) {
      out.context += (out.context.empty() ? "[" : "\n\n[") + one_line(material.title) + "]";
      out.sources += source_line(material);
    }
    out.context += "\n" + chosen[i].text;
  }
  if (!out.sources.empty()) out.sources = "\n\nViri:" + out.sources;
  return out;
}

Grounding ground_in_material(const model::Material& material, std::size_t max_chars) {
  std::string_view content = material.content;
  if (content.size() > max_chars) content = content.substr(0, char_boundary(content, max_chars));
  Grounding out;
  out.context = "[" + one_line(material.title) + "]\n" + std::string(content);
  out.sources = "\n\nViri:" + source_line(material);
  return out;
}

}  // namespace tavrel::ai
