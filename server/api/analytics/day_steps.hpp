#pragma once
// Walking calendar days in the server's local time zone.
#include <vector>

#include "model/time.hpp"

namespace tavrel::api {

// start, start + 1 local calendar day, ... (the local time of day kept) while not after `end`. Across
// a daylight-saving change a step is 23 or 25 hours long, so a period of N days has N + 1 steps,
// or N when the change pushes the last one past `end`.
std::vector<model::Timestamp> local_day_steps(model::Timestamp start, model::Timestamp end);

}  // namespace tavrel::api
