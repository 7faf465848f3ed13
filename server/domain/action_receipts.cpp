/*
 * Looks up and stores receipts by user and action id, with one lookup shared by the plain check
 * and the recording one.
 */
#include "domain/action_receipts.hpp"

#include "model/action_receipt.hpp"
#include "model/ids.hpp"

namespace tavrel::domain {

namespace {

// Both ids must match, since clients choose the action ids and two users may send the same one.
bool recorded(model::Database& db, const std::string& user_id, const std::string& action_id) {
  using model::ActionReceipt;
  return model::actionReceipts(db)
      .find_first(model::Query<ActionReceipt>(model::eq(&ActionReceipt::userId, user_id) &&
                                              model::eq(&ActionReceipt::actionId, action_id)))
      .has_value();
}

}  // namespace

bool has_receipt(model::Store& store, const std::string& user_id, const std::string& action_id) {
  return recorded(store.database(), user_id, action_id);
}

bool first_receipt(model::Repositories& tx, const std::string& user_id, const std::string& action_id) {
  if (recorded(tx.database(), user_id, action_id)) return false;
  // Written through the caller's transaction, so a rollback removes the receipt too and the action
  // can be sent again.
  auto receipts = model::actionReceipts(tx.database());
  receipts.create({.id = model::new_id(), .userId = user_id, .actionId = action_id, .createdAt = model::now()});
  return true;
}

}  // namespace tavrel::domain
