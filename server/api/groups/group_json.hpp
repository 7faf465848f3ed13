#pragma once
// Groups as the screens read them: the stored row with `members` (each with its `student`: id, name,
// email, and the member's `role`), `_count` { members, messages } and `assignments` embedded.
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "model/store.hpp"

namespace tavrel::api {

// One round trip per related table, whatever the number of groups.
boost::json::array groups_json(model::Repositories& store, const std::vector<model::Group>& groups);

boost::json::object group_json(model::Repositories& store, const model::Group& group);

}  // namespace tavrel::api
