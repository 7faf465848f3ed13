/*
 * Turns JSON values into text, indented or on one line, with a single recursive writer. The depth
 * carries the mode: prettyJson starts at 0 and each nested level adds one, while compactJson
 * starts at -1, which stays -1 and suppresses the breaks. Doubles take their own path through
 * jsonNumberText.
 */
#include "logging/json_text.hpp"

#include <cmath>

#include <fmt/format.h>
#include <boost/json/serialize.hpp>

namespace tavrel {

namespace {

// depth < 0 writes everything on one line.
void writeBreak(std::string& out, int depth) {
  if (depth < 0) return;
  out += '\n';
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

int inner(int depth) {
  return depth < 0 ? depth : depth + 1;
}

void writeValue(std::string& out, const boost::json::value& value, int depth) {
  if (const auto* object = value.if_object()) {
    if (object->empty()) {
      out += "{}";
      return;
    }
    out += '{';
    bool first = true;
    for (const auto& [key, member] : *object) {
      if (!first) out += ',';
      first = false;
      writeBreak(out, inner(depth));
      // Wrapped in a value so that the serializer adds the quotes and escapes.
      out += boost::json::serialize(boost::json::value(key));
      out += depth < 0 ? ":" : ": ";
      writeValue(out, member, inner(depth));
    }
    // For {"a":[1]} written from depth 0, the 1 is indented by four spaces, its "]" by two and the
    // final "}" by none.
    writeBreak(out, depth);
    out += '}';
  } else if (const auto* array = value.if_array()) {
    if (array->empty()) {
      out += "[]";
      return;
    }
    out += '[';
    bool first = true;
    for (const auto& element : *array) {
      if (!first) out += ',';
      first = false;
      writeBreak(out, inner(depth));
      writeValue(out, element, inner(depth));
    }
    writeBreak(out, depth);
    out += ']';
  } else if (const auto* number = value.if_double()) {
    // Boost.JSON would write 3.0 as "3E0"; this gives "3".
    out += jsonNumberText(*number);
  } else {
    out += boost::json::serialize(value);
  }
}

}  // namespace

std::string prettyJson(const boost::json::value& value) {
  std::string out;
  writeValue(out, value, 0);
  return out;
}

std::string compactJson(const boost::json::value& value) {
  std::string out;
  writeValue(out, value, -1);
  return out;
}

std::string jsonNumberText(double number) {
  // JSON has no notation for NaN or infinity.
  if (!std::isfinite(number)) return "null";
  return fmt::format("{}", number);
}

}  // namespace tavrel
