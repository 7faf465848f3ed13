#pragma once
// What an account owns that other people depend on: the courses it teaches (with every student's
// enrollments and progress) and the study groups it runs. Deleting the account would take all of that
// with it, so it is refused until an administrator hands them to another account.
#include <string>
#include <vector>

#include "model/store.hpp"

namespace tavrel::domain {

struct OwnedRows {
  std::vector<model::Course> courses;
  std::vector<model::Group> groups;
  bool empty() const { return courses.empty() && groups.empty(); }
};

OwnedRows owned_by(model::Repositories& store, const std::string& user_id);

// A sentence naming what the account owns, for a refusal.
std::string describe_owned(const OwnedRows& owned);

// Makes `to_user_id` the teacher of every course and group `from_user_id` owns; gives what moved. Run it
// in a transaction that has locked both accounts.
OwnedRows hand_over(model::Repositories& store, const std::string& from_user_id, const std::string& to_user_id);

}  // namespace tavrel::domain
