#include "api/ai/question_grounding.hpp"

#include "api/common/refusal.hpp"
#include "logging/logger.hpp"
#include "model/errors.hpp"
#include "model/material_search.hpp"

namespace tavrel::api {

namespace {

using model::Material;

constexpr std::size_t kMaterialsSearched = 3;
// A material asked about goes to the model whole up to this size.
constexpr std::size_t kMaxMaterialChars = 20000;

}  // namespace

ai::Grounding ground_question(Services& services, const std::string& user_id, std::string_view question,
                              const std::optional<std::string>& material_id) {
  const auto readable = model::readable_materials(user_id);
  if (material_id) {
    auto material = services.store.material().find_first(
        model::Query<Material>(model::eq(&Material::id, *material_id) && readable));
    if (!material) refuse(404, "Material not found");
    return ai::ground_in_material(*material, kMaxMaterialChars);
  }
  try {
    const auto terms = model::search_terms(question);
    return ai::ground_in_passages(model::search_materials(services.store.database(), terms, readable, kMaterialsSearched), terms);
  } catch (const model::StoreError& e) {
    // The answer is still worth having without the learner's materials.
    logger().warn("Material search failed; answering without the learner's materials", {{"error", e.what()}});
    return {};
  }
}

}  // namespace tavrel::api
