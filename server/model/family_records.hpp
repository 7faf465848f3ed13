#pragma once
// Parent–student links and the notifications the server sends to users.
#include <boost/json/object.hpp>

#include <optional>
#include <string>

#include "model/table.hpp"
#include "model/time.hpp"

namespace tavrel::model {

// A parent who follows a student; (parentId, studentId) is unique, a student may have several parents.
struct ParentLink {
  std::string id;
  std::string parentId;
  std::string studentId;
  Timestamp createdAt{};
  static const Table<ParentLink>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct Notification {
  std::string id;
  std::string userId;
  std::string type = "info";  // "info", "success", "warning" or "error"
  std::string title;
  std::string message;
  std::optional<std::string> actionUrl;
  std::optional<std::string> actionText;
  bool read = false;
  Timestamp createdAt{};
  static const Table<Notification>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

}  // namespace tavrel::model
