#pragma once
// Creating accounts, the one way every path (registration, administrators, teachers, the command line) does it.
#include <optional>
#include <string>

#include "model/store.hpp"

namespace tavrel::api {

bool is_valid_role(const std::string& role);

// Who makes an account: an administrator, a teacher or the command line (staff), or the person
// themselves. A teacher account a person makes for themselves signs in only once an administrator
// approves it; only students and parents register freely, and no administrator registers at all.
enum class AccountMadeBy { Staff, SelfRegistration };

// Creates the user and, for a STUDENT, the student profile that the dashboards read; `teacher_id`
// links the new account to its teacher. Throws model::UniqueViolation when the e-mail is taken.
model::User create_account(model::Store& store, const std::string& email, const std::optional<std::string>& name,
                           const std::string& role, const std::string& password_hash,
                           const std::optional<std::string>& teacher_id = std::nullopt,
                           AccountMadeBy made_by = AccountMadeBy::Staff);

}  // namespace tavrel::api
