#pragma once

#include <string>

#include <boost/json/value.hpp>

namespace tavrel {

// JSON text indented by two spaces per level, one member or element per line, as people read
// it in files kept for inspection. Empty objects and arrays stay on one line ("{}", "[]").
std::string prettyJson(const boost::json::value& value);

// JSON text on one line, numbers written as by jsonNumberText.
std::string compactJson(const boost::json::value& value);

// JSON text for a number as a script would print it: integral values without exponent or ".0".
std::string jsonNumberText(double number);

}  // namespace tavrel
