#pragma once
// Helpers for answers that embed related rows: load the parents, collect their keys with
// pluck(), load the children with an in() filter, and attach them with group_by().
//
//   auto courses = store.course().find_many();
//   auto enrollments = store.courseEnrollment().find_many(
//       in(&CourseEnrollment::courseId, pluck(courses, &Course::id)));
//   auto by_course = group_by(enrollments, &CourseEnrollment::courseId);
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrel::model {

// The distinct values of one field, in first-seen order; empty optionals are left out.
template <class E, class T>
std::vector<T> pluck(const std::vector<E>& rows, T E::*member) {
  std::vector<T> out;
  std::set<T> seen;
  for (const auto& row : rows)
    if (seen.insert(row.*member).second) out.push_back(row.*member);
  return out;
}

template <class E, class T>
std::vector<T> pluck(const std::vector<E>& rows, std::optional<T> E::*member) {
  std::vector<T> out;
  std::set<T> seen;
  for (const auto& row : rows)
    if ((row.*member) && seen.insert(*(row.*member)).second) out.push_back(*(row.*member));
  return out;
}

// Rows by the value of a key field, each group in the rows' order.
template <class E>
std::unordered_map<std::string, std::vector<E>> group_by(const std::vector<E>& rows, std::string E::*key) {
  std::unordered_map<std::string, std::vector<E>> out;
  for (const auto& row : rows) out[row.*key].push_back(row);
  return out;
}

// Rows by id.
template <class E>
std::unordered_map<std::string, E> index_by_id(const std::vector<E>& rows) {
  std::unordered_map<std::string, E> out;
  for (const auto& row : rows) out.emplace(row.id, row);
  return out;
}

// The rows as a JSON array of their to_json() objects.
template <class E>
boost::json::array to_json_array(const std::vector<E>& rows, boost::json::storage_ptr sp = {}) {
  boost::json::array out(sp);
  out.reserve(rows.size());
  for (const auto& row : rows) out.emplace_back(row.to_json(sp));
  return out;
}

// Only the named fields of an object (for embedded summaries such as a student's id, name, email).
inline boost::json::object pick(const boost::json::object& object,
                                std::initializer_list<std::string_view> fields) {
  boost::json::object out;
  for (auto field : fields)
    if (auto it = object.find(field); it != object.end()) out[field] = it->value();
  return out;
}

}  // namespace tavrel::model
