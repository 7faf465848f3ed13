/*
 * Maps ActionReceipt to the action_receipts table: one shared Table, built on the first call,
 * pairs each column name with the member that holds its value.
 */
#include "model/action_receipt.hpp"

namespace tavrel::model {

const Table<ActionReceipt>& ActionReceipt::table() {
  static const Table<ActionReceipt> t("action_receipts",
                                      {column("id", &ActionReceipt::id), column("userId", &ActionReceipt::userId),
                                       column("actionId", &ActionReceipt::actionId),
                                       column("createdAt", &ActionReceipt::createdAt)},
                                      &ActionReceipt::createdAt);
  return t;
}

}  // namespace tavrel::model
