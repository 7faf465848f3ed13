#pragma once
// Answers grounded in the learner's own materials: the passages that best match a question go to the
// model ahead of it, and the answer ends with the titles of the materials they came from. Finding
// the materials is the store's full-text search (model/material_search.hpp); this picks passages.
#include <string>
#include <string_view>
#include <vector>

#include "model/entities.hpp"

namespace tavrel::ai {

struct Grounding {
  std::string context;  // the passages for the model, each under its material's title; "" when none
  std::string sources;  // appended to the answer: the materials used, with their pages; "" when none
};

struct PassageLimits {
  std::size_t passage_chars = 700;  // a passage ends at the sentence end after this many bytes
  std::size_t passages = 4;
  std::size_t total_chars = 3000;
};

// The passages of `materials` (best match first) holding most of `terms` (word beginnings, as
// model::search_terms gives them); a material found by its title alone gives its opening passage.
Grounding ground_in_passages(const std::vector<model::Material>& materials, const std::vector<std::string>& terms,
                             const PassageLimits& limits = {});

// A question about one material: its content (up to `max_chars` bytes), and its title as the source.
Grounding ground_in_material(const model::Material& material, std::size_t max_chars);

// The student page of a course material ("" for a material outside any course).
std::string material_page(const model::Material& material);

}  // namespace tavrel::ai
