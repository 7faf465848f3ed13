#pragma once
// A time-limited, read-only view of one student's progress, handed out by a parent or teacher.
// The token itself is never stored in the clear: `tokenHash` (SHA-256, hex) is what a visitor's token
// is checked against, and `sealedToken` (encrypted with a key derived from the session secret) lets
// the creator see the link again.
#include <string>
#include <vector>

#include "model/repository.hpp"
#include "model/table.hpp"
#include "model/time.hpp"

namespace tavrel::model {

struct ObserverLink {
  std::string id;
  std::string studentId;
  std::string creatorId;
  std::string tokenHash;
  std::string sealedToken;
  Timestamp expiresAt{};
  Timestamp createdAt{};
  static const Table<ObserverLink>& table();
};

// `db` is the store's or a transaction's connection (Repositories::database()).
inline Repository<ObserverLink> observerLinks(Database& db) { return Repository<ObserverLink>(db); }

// Ends the links to the student that these people made: called when the relationship that let them
// make links ends (a teacher no longer responsible for the student, a parent no longer linked).
void end_observer_links(Database& db, const std::string& student_id, const std::vector<std::string>& creator_ids);

}  // namespace tavrel::model
