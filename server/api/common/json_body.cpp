/*
 * Reads typed, bounded fields out of a JSON request body and refuses those that do not fit with a
 * 400. The factory that builds a body settles whether the general or the strict rules apply. Apart
 * from text_as_given(), the readers go through field(), which decides whether a value is missing
 * and cleans display names; they then check type and size and hand a mismatch to refuse_field().
 * Pointers handed out lead into the stored object, so they last only as long as the JsonBody.
 */
#include "api/common/json_body.hpp"

#include <cmath>
#include <string>
#include <unordered_set>

#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"

namespace tavrel::api {

bool is_false_like(const boost::json::value& value) {
  switch (value.kind()) {
    case boost::json::kind::null:
      return true;
    case boost::json::kind::bool_:
      return !value.get_bool();
    case boost::json::kind::int64:
      return value.get_int64() == 0;
    case boost::json::kind::uint64:
      return value.get_uint64() == 0;
    case boost::json::kind::double_:
      return value.get_double() == 0.0;
    case boost::json::kind::string:
      return value.get_string().empty();
    // Arrays and objects count as given even when empty, so [] reaches array() as a real, empty
    // list.
    default:
      return false;
  }
}

namespace {

// Fields whose text is a title or a name that others see.
bool is_display_name(std::string_view field) {
  return field == "title" || field == "name" || field == "fileName";
}

}  // namespace

void refuse_invalid(std::string_view details) {
  throw Refusal(http::error_response(400, "Invalid request", boost::json::value(details)));
}

JsonBody JsonBody::parse_strict(const http::RequestContext& ctx) {
  auto value = ctx.json_body();
  if (!value || !value->is_object()) refuse_invalid("The body must be a JSON object");
  return strict(std::move(value->as_object()));
}

JsonBody JsonBody::strict(boost::json::object object) {
  // The language has no effect here: refuse_field() tests strict_ before it looks at the language.
  JsonBody body(std::move(object), Language::English);
  body.strict_ = true;
  return body;
}

JsonBody JsonBody::parse(const http::RequestContext& ctx, Language language) {
  auto value = ctx.json_body();
  // Thrown as MalformedBody rather than a Refusal, so endpoint() gives the endpoint's own failure
  // answer and keeps it out of the error recorder.
  if (!value || !value->is_object()) throw MalformedBody();
  return JsonBody(std::move(value->as_object()), language);
}

FieldValue JsonBody::field(std::string_view name) const {
  FieldValue out;
  const auto* value = object_.if_contains(name);
  // Under the general rules a 0 is missing whatever range the caller allows; the strict rules drop
  // only null.
  if (!value || (strict_ ? value->is_null() : is_false_like(*value))) return out;
  out.value = value;
  if (value->is_string()) {
    out.kind = FieldValue::Kind::Text;
    out.text = std::string(value->get_string());
    if (is_display_name(name)) {
      // Titles and names are shown to others: the one check of their characters, for every writer.
      out.text = without_display_controls(out.text);
      // A name made up only of removed characters is treated like an empty one; the strict rules
      // keep it as a given "".
      if (out.text.empty() && !strict_) return FieldValue{};
    }
  } else {
    out.kind = FieldValue::Kind::Other;
  }
  return out;
}

void JsonBody::refuse_field(std::string_view name, std::string_view expectation) const {
  if (strict_) refuse_invalid(std::string(name) + " must be " + std::string(expectation));
  if (language_ == Language::Slovenian) refuse(400, "Neveljaven podatek: " + std::string(name) + ".");
  refuse(400, "Invalid " + std::string(name) + ": expected " + std::string(expectation));
}

std::optional<std::string> JsonBody::text(std::string_view name, std::size_t max_chars) const {
  auto f = field(name);
  if (f.missing()) return std::nullopt;
  // Length is counted in characters after name cleaning, so 200 letters of two bytes each pass a
  // limit of 200.
  if (f.kind != FieldValue::Kind::Text || utf8_length(f.text) > max_chars) {
    refuse_field(name, "text of at most " + std::to_string(max_chars) + " characters");
  }
  return std::move(f.text);
}

std::optional<std::string> JsonBody::text_as_given(std::string_view name, std::size_t max_chars) const {
  // Reads the object directly, since field() would turn "" into a missing value under the general
  // rules.
  const auto* value = object_.if_contains(name);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string() || utf8_length(value->get_string()) > max_chars) {
    refuse_field(name, "text of at most " + std::to_string(max_chars) + " characters, or null");
  }
  return std::string(value->get_string());
}

std::string JsonBody::required_text(std::string_view name, std::size_t max_chars,
                                    std::string_view missing_message) const {
  // text() has already refused a wrong type or length, so only a missing field gets
  // missing_message. Under the strict rules "" counts as given and is returned.
  auto value = text(name, max_chars);
  if (!value) refuse(400, missing_message);
  return std::move(*value);
}

std::optional<std::string> JsonBody::trimmed_text(std::string_view name, std::size_t max_chars) const {
  auto f = field(name);
  if (f.missing()) return std::nullopt;
  // A value that is not text becomes empty here and falls under the same refusal as blank text.
  // The limit applies after trimming: "  ab  " passes a limit of 2.
  auto text = f.kind == FieldValue::Kind::Text ? trim(f.text) : std::string{};
  if (text.empty() || utf8_length(text) > max_chars) {
    refuse_field(name, "a non-empty text of at most " + std::to_string(max_chars) + " characters");
  }
  return text;
}

std::string JsonBody::required_id(std::string_view name) const {
  auto f = field(name);
  // A missing field has kind Missing, so this one test covers absence, a wrong type and text that
  // can't be an id.
  if (f.kind != FieldValue::Kind::Text || !looks_like_id(f.text)) {
    const auto message = std::string(name) + " is required";
    if (strict_) refuse_invalid(message);
    refuse(400, message);
  }
  return std::move(f.text);
}

std::optional<std::string> JsonBody::id(std::string_view name) const {
  auto f = field(name);
  if (f.missing()) return std::nullopt;
  if (f.kind != FieldValue::Kind::Text || !looks_like_id(f.text)) refuse_field(name, "an id");
  return std::move(f.text);
}

std::optional<double> JsonBody::number(std::string_view name, double min, double max) const {
  auto f = field(name);
  if (f.missing()) return std::nullopt;
  if (!f.value->is_number()) refuse_field(name, "a number");
  const double n = f.value->to_number<double>();
  if (!std::isfinite(n) || n < min || n > max) {
    refuse_field(name, "a number from " + boost::json::serialize(boost::json::value(min)) + " to " +
                           boost::json::serialize(boost::json::value(max)));
  }
  return n;
}

std::optional<std::int64_t> JsonBody::integer(std::string_view name, std::int64_t min,
                                              std::int64_t max) const {
  auto f = field(name);
  if (f.missing()) return std::nullopt;
  const auto expectation = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  if (!f.value->is_number()) refuse_field(name, expectation);
  const double n = f.value->to_number<double>();
  // Wholeness is tested on the double: 3.0 equals its floor and passes, 2.5 does not.
  if (!std::isfinite(n) || n != std::floor(n) || n < static_cast<double>(min) || n > static_cast<double>(max)) {
    refuse_field(name, expectation);
  }
  // An int64 is returned as parsed, because a double can't hold every whole number beyond 2^53;
  // 3.0 takes the cast below.
  if (f.value->is_int64()) return f.value->get_int64();
  return static_cast<std::int64_t>(n);
}

std::optional<bool> JsonBody::flag(std::string_view name) const {
  auto f = field(name);
  if (f.missing()) return std::nullopt;
  if (!f.value->is_bool()) refuse_field(name, "true or false");
  return true;
}

const boost::json::array* JsonBody::array(std::string_view name, std::size_t max_items) const {
  auto f = field(name);
  if (f.missing()) return nullptr;
  if (!f.value->is_array() || f.value->get_array().size() > max_items) {
    refuse_field(name, "a list of at most " + std::to_string(max_items) + " items");
  }
  // The pointer leads into object_, not into the local f, so it stays valid after the return.
  return &f.value->get_array();
}

std::optional<std::vector<std::string>> JsonBody::id_list(std::string_view name, std::size_t max_items,
                                                          std::string_view expectation) const {
  const auto* list = array(name, max_items);
  if (!list) return std::nullopt;
  std::vector<std::string> ids;
  std::unordered_set<std::string_view> seen;  // views into the body, which outlives them
  for (const auto& item : *list) {
    if (!item.is_string() || !looks_like_id(item.get_string())) refuse_field(name, expectation);
    std::string_view id = item.get_string();
    // insert tells whether the id is new, so a, b, a gives a, b. The views refer to the body
    // because strings in ids can move when the vector grows.
    if (seen.insert(id).second) ids.emplace_back(id);
  }
  return ids;
}

}  // namespace tavrel::api
