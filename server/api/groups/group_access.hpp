#pragma once
// Who may work in a stored study group: its members and its teacher.
#include <string>

#include "model/store.hpp"

namespace tavrel::api {

bool belongs_to_group(model::Store& store, const model::Group& group, const std::string& user_id);

}  // namespace tavrel::api
