/*
 * Builds the account answers by picking named fields from the user's full JSON. Since these are
 * lists of what to include, a field added to the user stays out of the answers until it is named
 * here.
 */
#include "api/users/account_json.hpp"

#include "model/relations.hpp"

namespace tavrel::api {

boost::json::object registration_json(const model::User& user) {
  return model::pick(user.to_json(), {"id", "email", "name", "role", "createdAt"});
}

boost::json::object own_record_json(const model::User& user) {
  return model::pick(user.to_json(),
                     {"id", "email", "name", "role", "createdAt", "updatedAt", "teacherId", "parentId"});
}

boost::json::object account_json(const model::User& user) {
  return model::pick(user.to_json(), {"id", "email", "name", "role", "createdAt", "updatedAt"});
}

}  // namespace tavrel::api
