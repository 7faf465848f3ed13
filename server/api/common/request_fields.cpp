/*
 * Reads typed values out of a JSON request body and refuses bad ones with an exception.
 * request_object supplies the object, and the field readers go through present(), so an explicit
 * null counts as absent. The optional readers then return nullopt, while required_id refuses, and
 * a present value that fails its check ends in refuse_invalid.
 */
#include "api/common/request_fields.hpp"

#include <cmath>

#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"

namespace tavrel::api {

namespace {

const boost::json::value* present(const boost::json::object& body, std::string_view name) {
  const auto* value = body.if_contains(name);
  return value && !value->is_null() ? value : nullptr;
}

}  // namespace

void refuse_invalid(std::string_view details) {
  throw Refusal(http::error_response(400, "Invalid request", boost::json::value(details)));
}

boost::json::object request_object(const http::RequestContext& ctx) {
  auto value = ctx.json_body();
  if (!value || !value->is_object()) refuse_invalid("The body must be a JSON object");
  return std::move(value->as_object());
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(first, last - first + 1));
}

std::optional<std::string> trimmed_text(const boost::json::object& body, std::string_view name,
                                        std::size_t max_chars) {
  const auto* value = present(body, name);
  if (!value) return std::nullopt;
  const auto limit = std::string(name) + " must be a non-empty text of at most " + std::to_string(max_chars) +
                     " characters";
  if (!value->is_string()) refuse_invalid(limit);
  auto text = trim(value->get_string());
  // Length is checked on the trimmed text: with a limit of 2, `  ab ` passes, while a text of
  // blanks only is refused rather than read as absent.
  if (text.empty() || utf8_length(text) > max_chars) refuse_invalid(limit);
  return text;
}

std::optional<std::int64_t> whole_number(const boost::json::object& body, std::string_view name,
                                         std::int64_t min, std::int64_t max) {
  const auto* value = present(body, name);
  if (!value) return std::nullopt;
  const auto expectation =
      std::string(name) + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  if (!value->is_number()) refuse_invalid(expectation);
  const double n = value->to_number<double>();
  // Checked before the cast because converting a NaN or out-of-range double to an integer is
  // undefined. With bounds 1 to 5, 2.5 fails as its floor is 2, and 6 fails the upper bound.
  if (!std::isfinite(n) || n != std::floor(n) || n < static_cast<double>(min) || n > static_cast<double>(max)) {
    refuse_invalid(expectation);
  }
  return static_cast<std::int64_t>(n);
}

std::string required_id(const boost::json::object& body, std::string_view name) {
  const auto* value = present(body, name);
  // The id isn't trimmed, so one with a space around it is refused.
  if (!value || !value->is_string() || !looks_like_id(value->get_string())) {
    refuse_invalid(std::string(name) + " is required");
  }
  return std::string(value->get_string());
}

}  // namespace tavrel::api
