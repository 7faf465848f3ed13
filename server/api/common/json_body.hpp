#pragma once
// The one reader of JSON request bodies. By the API's general rules a field counts as missing when it
// is absent or holds a value that counts as false (null, false, 0, ""), and then takes its default; a
// field that is present with the wrong type or size is refused with 400 and a message naming it.
// The study tools' rules (`strict`) take 0 and "" as real values (only absent or null is missing) and
// refuse with 400 { "error": "Invalid request", "details": "<name> must be ..." }.
//
//   auto body = JsonBody::parse(ctx);                       // MalformedBody unless a JSON object
//   std::string title = body.required_text("title", 200, "Title is required");
//   std::string content = body.text("content", 200000).value_or("");
//   auto tool = JsonBody::parse_strict(ctx);                // 400 unless a JSON object
//   auto quality = tool.integer("quality", 0, 4);
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json.hpp>

#include "core/request_context.hpp"

namespace tavrel::api {

// The language of an endpoint's refusals.
enum class Language { English, Slovenian };

// Refuses with 400 { "error": "Invalid request", "details": details } (the study tools' refusal).
[[noreturn]] void refuse_invalid(std::string_view details);

// True for the values that count as "not given": null, false, 0 and "".
bool is_false_like(const boost::json::value& value);

// A field as found in the body.
struct FieldValue {
  enum class Kind { Missing, Text, Other };
  Kind kind = Kind::Missing;
  std::string text;                           // Kind::Text
  const boost::json::value* value = nullptr;  // Kind::Text and Kind::Other
  bool missing() const { return kind == Kind::Missing; }
};

class JsonBody {
 public:
  // The request body as a JSON object; throws MalformedBody when it is empty, not JSON or not an object.
  static JsonBody parse(const http::RequestContext& ctx, Language language = Language::English);
  JsonBody(boost::json::object object, Language language) : object_(std::move(object)), language_(language) {}
  // By the study tools' rules: the body as a JSON object, or the 400 answer.
  static JsonBody parse_strict(const http::RequestContext& ctx);
  // An object read by the study tools' rules.
  static JsonBody strict(boost::json::object object);

  FieldValue field(std::string_view name) const;

  // A text of at most `max_chars` characters; nullopt when missing.
  std::optional<std::string> text(std::string_view name, std::size_t max_chars) const;
  // A text stored as given: "" stays "", only an absent field or null gives nullopt.
  std::optional<std::string> text_as_given(std::string_view name, std::size_t max_chars) const;
  // As text(), refusing a missing field with 400 `missing_message`.
  std::string required_text(std::string_view name, std::size_t max_chars,
                            std::string_view missing_message) const;
  // A text trimmed of surrounding white space, non-empty and at most `max_chars` characters; nullopt when
  // missing.
  std::optional<std::string> trimmed_text(std::string_view name, std::size_t max_chars) const;
  // A reference to a stored row, refused with 400 "<name> is required" when missing or not an id.
  std::string required_id(std::string_view name) const;
  // A reference to a stored row (see looks_like_id); nullopt when missing. A text that can't be an id
  // is refused like a value of the wrong type.
  std::optional<std::string> id(std::string_view name) const;
  // A whole number within [min, max] (3.0 counts as 3); nullopt when missing (so also for 0).
  std::optional<std::int64_t> integer(std::string_view name, std::int64_t min, std::int64_t max) const;
  // A number within [min, max]; nullopt when missing (so also for 0).
  std::optional<double> number(std::string_view name, double min, double max) const;
  // true, or nullopt when missing (false counts as missing); anything else is refused.
  std::optional<bool> flag(std::string_view name) const;
  // An array of at most `max_items` elements; nullopt when missing.
  const boost::json::array* array(std::string_view name, std::size_t max_items) const;
  // A list of at most `max_items` ids (see looks_like_id), in its order without repeats; nullopt when
  // missing. A list holding anything else is refused with `expectation`.
  std::optional<std::vector<std::string>> id_list(std::string_view name, std::size_t max_items,
                                                  std::string_view expectation) const;

  const boost::json::object& object() const { return object_; }

  // Throws the 400 refusal for a present field of the wrong type or size.
  [[noreturn]] void refuse_field(std::string_view name, std::string_view expectation) const;

 private:
  boost::json::object object_;
  Language language_;
  bool strict_ = false;
};

}  // namespace tavrel::api
