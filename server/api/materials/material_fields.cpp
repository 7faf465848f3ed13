/*
 * Turns JSON into MaterialDraft values and refuses input that breaks the field rules. The batch
 * reader runs the single-material reader on each array item and rewords a Refusal so that it names
 * the item. The first refusal ends the whole read, so a caller gets either complete drafts or an
 * exception.
 */
#include "api/materials/material_fields.hpp"

#include <cctype>

#include "api/common/refusal.hpp"
#include "api/courses/course_fields.hpp"

namespace tavrel::api {

namespace {

constexpr std::size_t kMaxUrlLength = 2048;

}  // namespace

bool is_web_address(const std::string& url) {
  std::string head;
  for (std::size_t i = 0; i < url.size() && i < 8; ++i) head += static_cast<char>(std::tolower(url[i]));
  const std::size_t scheme = head.rfind("https://", 0) == 0 ? 8 : head.rfind("http://", 0) == 0 ? 7 : 0;
  if (scheme == 0 || url.size() == scheme) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool is_material_type(const std::string& type) {
  return type == "text" || type == "video" || type == "pdf" || type == "link" || type == "image";
}

MaterialDraft read_material_fields(const JsonBody& body) {
  MaterialDraft draft;
  draft.title = body.required_text("title", kMaxTitleLength, "Title is required");
  draft.type = body.text("type", 20).value_or("text");
  if (!is_material_type(draft.type)) body.refuse_field("type", "one of text, video, pdf, link, image");
  draft.content = body.text("content", kMaxMaterialContentLength).value_or("");
  draft.url = body.text("url", kMaxUrlLength);
  if (draft.url && !is_web_address(*draft.url)) body.refuse_field("url", "an http or https address");
  draft.courseId = body.id("courseId");
  return draft;
}

// Keeps the status of the original refusal and rewrites its text: index 2 with "Title is required"
// becomes "Item 3: Title is required".
[[noreturn]] void refuse_batch_item(std::size_t index, const Refusal& refusal) {
  refuse(refusal.response().result_int(), "Item " + std::to_string(index + 1) + ": " + refusal.message());
}

std::vector<MaterialDraft> read_material_batch(const boost::json::value* body) {
  if (!body || !body->is_array()) refuse(400, "Expected a JSON array of materials");
  const auto& items = body->get_array();
  if (items.empty()) refuse(400, "No items to import");
  if (items.size() > kMaxBulkItems) refuse(413, "At most " + std::to_string(kMaxBulkItems) + " materials at once");
  std::vector<MaterialDraft> drafts;
  drafts.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    try {
      if (!items[i].is_object()) refuse(400, "expected an object");
      drafts.push_back(read_material_fields(JsonBody(items[i].get_object(), Language::English)));
    } catch (const Refusal& refusal) {
      refuse_batch_item(i, refusal);
    }
  }
  return drafts;
}

}  // namespace tavrel::api
