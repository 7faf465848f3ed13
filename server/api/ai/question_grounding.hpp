#pragma once
// What an AI question is answered from besides the model's own knowledge: the one material the
// caller asks about, or the passages a full-text search finds among the materials they may read.
#include <optional>
#include <string>
#include <string_view>

#include "ai/grounding.hpp"
#include "api/services.hpp"

namespace tavrel::api {

// With `material_id`: that material (404 "Material not found" when the caller may not read it).
// Without: the best passages of the caller's readable materials for `question`, or nothing when none
// match; a failing search is logged and leaves the question ungrounded.
ai::Grounding ground_question(Services& services, const std::string& user_id, std::string_view question,
                              const std::optional<std::string>& material_id);

}  // namespace tavrel::api
