/*
 * Parses a service's answer, picks text out of it by path and words a failed status.
 */
#include "ai/answer_json.hpp"

#include "ai/reply_provider.hpp"

namespace tavrel::ai {

boost::json::value parse_answer(std::string_view text, std::string_view service) {
  boost::system::error_code ec;
  auto value = boost::json::parse(text, ec);
  if (ec) throw ReplyError(std::string(service) + " sent an answer that is not JSON");
  return value;
}

const boost::json::string* text_at(const boost::json::value& root,
                                   std::initializer_list<boost::json::string_view> keys) {
  const boost::json::value* at = &root;
  for (auto key : keys) {
    if (const auto* object = at->if_object()) {
      at = object->if_contains(key);
    } else if (const auto* array = at->if_array(); array && key == "0") {
      // Only the step "0" works on an array and means its first element: {"choices", "0",
      // "message"} enters choices[0]. An empty array gives nullptr. In an object "0" is an
      // ordinary key, as objects are tried first.
      at = array->empty() ? nullptr : &array->front();
    } else {
      at = nullptr;
    }
    if (!at) return nullptr;
  }
  return at->if_string();
}

std::string status_failure(std::string_view service, unsigned status, std::string_view detail) {
  std::string text = std::string(service) + " answered " + std::to_string(status);
  if (!detail.empty()) text += ": " + std::string(detail.substr(0, 200));
  return text;
}

}  // namespace tavrel::ai
