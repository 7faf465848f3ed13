/*
 * Ties the fields of two record types to named columns of the parent_links and notifications
 * tables, and passes JSON output on to entity_json. Each table description is a function-local
 * static, built once at the first call, even with several threads, and handed out by reference
 * after that.
 */
#include "model/family_records.hpp"

namespace tavrel::model {

const Table<ParentLink>& ParentLink::table() {
  static const Table<ParentLink> t("parent_links",
                                   {column("id", &ParentLink::id), column("parentId", &ParentLink::parentId),
                                    column("studentId", &ParentLink::studentId),
                                    column("createdAt", &ParentLink::createdAt)},
                                   &ParentLink::createdAt);
  return t;
}

const Table<Notification>& Notification::table() {
  // The field read is stored in a column called is_read, as the migrations create it, so the name
  // is set explicitly here.
  static const Table<Notification> t(
      "notifications",
      {column("id", &Notification::id), column("userId", &Notification::userId),
       column("type", &Notification::type), column("title", &Notification::title),
       column("message", &Notification::message), column("actionUrl", &Notification::actionUrl),
       column("actionText", &Notification::actionText),
       column("read", &Notification::read, {.sql_name = "is_read"}),
       column("createdAt", &Notification::createdAt)},
      &Notification::createdAt);
  return t;
}

boost::json::object ParentLink::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object Notification::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}

}  // namespace tavrel::model
