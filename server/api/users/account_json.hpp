#pragma once
// The account fields each kind of answer may carry. None of them carries the password hash.
#include <boost/json/object.hpp>

#include "model/entities.hpp"

namespace tavrel::api {

// Public registration: id, email, name, role, createdAt.
boost::json::object registration_json(const model::User& user);
// The caller's own record: id, email, name, role, createdAt, updatedAt, teacherId, parentId.
boost::json::object own_record_json(const model::User& user);
// Administration lists and every embedded user (an enrollment's student): id, email, name, role,
// createdAt, updatedAt.
boost::json::object account_json(const model::User& user);

}  // namespace tavrel::api
