/*
 * Maps observer link rows to their table and deletes the links of given creators for one student.
 */
#include "model/observer_link.hpp"

#include "model/query.hpp"

namespace tavrel::model {

const Table<ObserverLink>& ObserverLink::table() {
  static const Table<ObserverLink> t(
      "observer_links",
      {column("id", &ObserverLink::id), column("studentId", &ObserverLink::studentId),
       column("creatorId", &ObserverLink::creatorId), column("tokenHash", &ObserverLink::tokenHash),
       column("sealedToken", &ObserverLink::sealedToken), column("expiresAt", &ObserverLink::expiresAt),
       column("createdAt", &ObserverLink::createdAt)},
      &ObserverLink::createdAt);
  return t;
}

// Both conditions must hold, so with creators A and B, a link C made for the same student stays.
void end_observer_links(Database& db, const std::string& student_id, const std::vector<std::string>& creator_ids) {
  // in() with an empty list matches no row, so returning early only saves a statement.
  if (creator_ids.empty()) return;
  observerLinks(db).remove_many(
      Query<ObserverLink>(eq(&ObserverLink::studentId, student_id) && in(&ObserverLink::creatorId, creator_ids)));
}

}  // namespace tavrel::model
