#pragma once
// A study action that a client may send more than once (queued while offline, sent again when its
// answer was lost) carries an id the client chose; the receipt keeps that id, once per user, written
// in the same transaction as the action, so a repeat is recognised instead of counted twice.
#include <string>

#include "model/repository.hpp"
#include "model/table.hpp"
#include "model/time.hpp"

namespace tavrel::model {

struct ActionReceipt {
  std::string id;
  std::string userId;
  std::string actionId;
  Timestamp createdAt{};
  static const Table<ActionReceipt>& table();
};

// `db` is the store's or a transaction's connection (Repositories::database()).
inline Repository<ActionReceipt> actionReceipts(Database& db) { return Repository<ActionReceipt>(db); }

}  // namespace tavrel::model
