#pragma once
// Reading the JSON answers of AI services defensively: a missing or mistyped field is a ReplyError.
#include <string>
#include <string_view>

#include <boost/json.hpp>

namespace tavrel::ai {

// The answer parsed as JSON; ReplyError naming `service` when it is not.
boost::json::value parse_answer(std::string_view text, std::string_view service);

// The text at a path of object keys and array indexes (`{"message", "content"}`); nullptr when any
// step is missing or the value is not text.
const boost::json::string* text_at(const boost::json::value& root,
                                   std::initializer_list<boost::json::string_view> keys);

// "<service> answered <status>" plus, when `detail` is given, ": <detail>" cut to 200 characters.
std::string status_failure(std::string_view service, unsigned status, std::string_view detail = {});

}  // namespace tavrel::ai
