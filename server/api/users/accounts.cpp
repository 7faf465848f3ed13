/*
 * Creates accounts and says which roles exist. The rules for self-registration are applied before
 * anything is written, then the user and, for a student, the profile are stored in one
 * transaction.
 */
#include "api/users/accounts.hpp"

#include <stdexcept>

namespace tavrel::api {

// The match is exact, so "student" is not valid. create_account does not call this and stores the
// role as given.
bool is_valid_role(const std::string& role) {
  return role == "STUDENT" || role == "TEACHER" || role == "PARENT" || role == "ADMIN";
}

model::User create_account(model::Store& store, const std::string& email, const std::optional<std::string>& name,
                           const std::string& role, const std::string& password_hash,
                           const std::optional<std::string>& teacher_id, AccountMadeBy made_by) {
  if (made_by == AccountMadeBy::SelfRegistration && role == "ADMIN")
    throw std::invalid_argument("administrator accounts are not self-registered");
  model::User user;
  // Only a teacher who registers without help waits for approval; accounts made any other way
  // start with this false.
  user.awaitingApproval = made_by == AccountMadeBy::SelfRegistration && role == "TEACHER";
  user.teacherId = teacher_id;
  user.email = email;
  user.name = name;
  user.role = role;
  user.password = password_hash;
  // The account and its profile land together or not at all.
  store.transaction([&](model::Repositories& tx) {
    // The stored record replaces the local one, so the profile below and the caller both get the
    // id it was saved under. The profile must therefore come second.
    user = tx.user().create(user);
    if (role == "STUDENT") {
      model::StudentProfile profile;
      profile.studentId = user.id;
      tx.studentProfile().create(profile);
    }
  });
  return user;
}

}  // namespace tavrel::api
