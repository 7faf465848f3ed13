#pragma once
// Recognises a study action sent again: a client that queues actions while offline names each one
// with an id, and may send it twice when the answer to the first attempt was lost.
#include <string>

#include "model/store.hpp"

namespace tavrel::domain {

// Inside the caller's locking transaction, together with the action's own writes: keeps the receipt
// and answers true the first time `action_id` arrives for the user, false for a repeat. A repeat that
// races the first attempt fails its insert (model::UniqueViolation) and its transaction with it.
bool first_receipt(model::Repositories& tx, const std::string& user_id, const std::string& action_id);

// Whether the action was recorded (outside any transaction).
bool has_receipt(model::Store& store, const std::string& user_id, const std::string& action_id);

}  // namespace tavrel::domain
