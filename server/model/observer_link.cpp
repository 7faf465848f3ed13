#include "model/observer_link.hpp"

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

}  // namespace tavrel::model
