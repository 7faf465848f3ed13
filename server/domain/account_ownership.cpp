/*
 * Finds the courses and groups whose teacherId is a given user, words them for a message and moves
 * them to another user. hand_over uses owned_by for its lookup, and describe_owned works on such a
 * result without touching the store. No transaction is opened here, so keeping the lookup and both
 * updates together is up to the caller.
 */
#include "domain/account_ownership.hpp"

namespace tavrel::domain {

namespace {

using model::Course;
using model::Group;

// "a", "a and b", "a, b and c"
std::string listed(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name gets " and " before it, the others a comma; a single name gets neither because
    // i is 0.
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += "\"" + names[i] + "\"";
  }
  return out;
}

}  // namespace

OwnedRows owned_by(model::Repositories& store, const std::string& user_id) {
  OwnedRows owned;
  owned.courses =
      store.course().find_many(model::Query<Course>(model::eq(&Course::teacherId, user_id)).order_by(&Course::createdAt));
  owned.groups =
      store.group().find_many(model::Query<Group>(model::eq(&Group::teacherId, user_id)).order_by(&Group::createdAt));
  return owned;
}

std::string describe_owned(const OwnedRows& owned) {
  // Holds at most two phrases, one for courses and one for groups, so " and " is the only joiner
  // needed.
  std::vector<std::string> parts;
  if (!owned.courses.empty()) {
    std::vector<std::string> titles;
    for (const auto& c : owned.courses) titles.push_back(c.title);
    parts.push_back((owned.courses.size() == 1 ? "the course " : "the courses ") + listed(titles));
  }
  if (!owned.groups.empty()) {
    std::vector<std::string> names;
    for (const auto& g : owned.groups) names.push_back(g.name);
    parts.push_back((owned.groups.size() == 1 ? "the study group " : "the study groups ") + listed(names));
  }
  std::string out = "The account still owns ";
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i > 0 ? " and " : "") + parts[i];
  return out + "; hand them over to another account first";
}

OwnedRows hand_over(model::Repositories& store, const std::string& from_user_id, const std::string& to_user_id) {
  // Must come before the updates: afterwards these rows no longer match from_user_id. The returned
  // rows therefore still carry the old teacherId.
  auto owned = owned_by(store, from_user_id);
  // Only the owner changes, so an edit of a course or group made meanwhile stays.
  store.course().update_where({model::set(&Course::teacherId, to_user_id)}, model::eq(&Course::teacherId, from_user_id));
  store.group().update_where({model::set(&Group::teacherId, to_user_id)}, model::eq(&Group::teacherId, from_user_id));
  return owned;
}

}  // namespace tavrel::domain
