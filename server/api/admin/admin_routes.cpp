#include "api/admin/admin_routes.hpp"

#include "api/admin/admin_access.hpp"
#include "api/admin/admin_overview_routes.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"
#include "api/users/account_fields.hpp"
#include "api/users/account_json.hpp"
#include "api/users/accounts.hpp"
#include "auth/password.hpp"
#include "auth/session.hpp"
#include "domain/account_ownership.hpp"
#include "model/observer_link.hpp"
#include "model/relations.hpp"

#include <algorithm>
#include <map>

namespace tavrel::api {

namespace {

constexpr std::size_t kMaxParents = 20;

struct AccountForm {
  std::string name;
  std::string email;
  std::string role;
  std::optional<std::string> password;
  // Links of a student: its teacher and its parents. Absent fields leave the links as they are.
  std::optional<std::optional<std::string>> teacherId;
  std::optional<std::vector<std::string>> parentIds;
};

void require_fields(const JsonBody& body, std::initializer_list<std::string_view> names,
                    std::string_view message) {
  for (auto name : names) {
    auto f = body.field(name);
    // A name or address of blanks is as missing as an empty one.
    if (f.missing() || (f.kind == FieldValue::Kind::Text && trim(f.text).empty())) refuse(400, message);
  }
}

// Reads the form after the missing-field check, with the checks of the public registration: the
// address trimmed, lower-cased and well-formed, the name trimmed, a password of at least 6 characters.
AccountForm read_account_form(const JsonBody& body) {
  AccountForm form;
  form.name = trim(*body.text("name", kMaxNameLength));
  auto role = body.field("role");
  if (role.kind != FieldValue::Kind::Text || !is_valid_role(role.text)) {
    refuse(400, "Invalid role. Must be one of: ADMIN, TEACHER, STUDENT, PARENT");
  }
  form.role = role.text;
  form.email = auth::normalized_email(*body.text("email", kMaxEmailLength));
  if (!is_valid_email(form.email)) refuse(400, "Invalid email format");
  form.password = body.text("password", kMaxPasswordLength);
  if (form.password) {
    if (utf8_length(*form.password) < kMinPasswordLength)
      refuse(400, "Password must be at least 6 characters");
    if (auto why = password_problem(*form.password)) refuse(400, *why);
  }
  if (const auto* teacher = body.object().if_contains("teacherId")) {
    if (teacher->is_null() || (teacher->is_string() && teacher->get_string().empty())) {
      form.teacherId = std::optional<std::string>{};
    } else {
      form.teacherId = body.id("teacherId");
    }
  }
  form.parentIds = body.id_list("parentIds", kMaxParents, "a list of ids");
  return form;
}

std::optional<model::User> find_user(Services& services, const std::string& id) {
  if (!looks_like_id(id)) return std::nullopt;
  return services.store.user().find(id);
}

// In a locking transaction: locks the acting administrator's row and the target's row (always in the
// same order, so two such transactions cannot deadlock) and returns the target. 404 when the target is
// gone; 403 when the caller is no longer an administrator.
model::User lock_pair(model::Repositories& tx, const std::string& caller_id, const std::string& target_id) {
  if (!looks_like_id(target_id)) refuse(404, "User not found");
  std::optional<model::User> caller, target;
  if (caller_id == target_id) {
    caller = target = tx.user().find_for_update(target_id);
  } else if (caller_id < target_id) {
    caller = tx.user().find_for_update(caller_id);
    target = tx.user().find_for_update(target_id);
  } else {
    target = tx.user().find_for_update(target_id);
    caller = tx.user().find_for_update(caller_id);
  }
  if (!caller || caller->role != "ADMIN") refuse(403, "Unauthorized - Admin access required");
  if (!target) refuse(404, "User not found");
  return std::move(*target);
}

[[noreturn]] void refuse_owned(const domain::OwnedRows& owned) {
  boost::json::array courses, groups;
  for (const auto& c : owned.courses)
    courses.push_back(boost::json::object{{"id", c.id}, {"title", c.title}});
  for (const auto& g : owned.groups) groups.push_back(boost::json::object{{"id", g.id}, {"name", g.name}});
  throw Refusal(http::json_response(409, boost::json::object{{"error", domain::describe_owned(owned)},
                                                             {"courses", std::move(courses)},
                                                             {"groups", std::move(groups)}}));
}

std::int64_t administrator_count(model::Repositories& store) {
  return store.user().count(model::Query<model::User>(model::eq(&model::User::role, std::string("ADMIN"))));
}

std::vector<std::string> parent_ids_of(model::Repositories& store, const std::string& student_id) {
  std::vector<std::string> out;
  for (const auto& link : store.parentLink().find_many(
           model::Query<model::ParentLink>(model::eq(&model::ParentLink::studentId, student_id))
               .order_by(&model::ParentLink::createdAt))) {
    out.push_back(link.parentId);
  }
  return out;
}

// The account as the administrators' list shows it: the account fields, the last sign-in, whether it
// awaits approval, and for a student its teacher and parents.
boost::json::object admin_account_json(const model::User& user, const std::vector<std::string>& parent_ids) {
  auto out = account_json(user);
  out["lastLogin"] = user.lastLogin ? boost::json::value(model::format_iso8601(*user.lastLogin)) : nullptr;
  out["awaitingApproval"] = user.awaitingApproval;
  if (user.role == "STUDENT") {
    // The responsible teacher is the one an administrator assigned; the former one is the teacher an
    // enrollment linked the student to before that, shown for the administrators to confirm.
    out["teacherId"] = user.teacherId ? boost::json::value(*user.teacherId) : nullptr;
    out["formerTeacherId"] = user.formerTeacherId ? boost::json::value(*user.formerTeacherId) : nullptr;
    boost::json::array parents;
    for (const auto& id : parent_ids) parents.emplace_back(id);
    out["parentIds"] = std::move(parents);
  }
  return out;
}

boost::json::object admin_account_json(model::Repositories& store, const model::User& user) {
  return admin_account_json(user, parent_ids_of(store, user.id));
}

void require_role(model::Repositories& store, const std::string& id, std::string_view role,
                  std::string_view message) {
  auto user = store.user().find(id);
  if (!user || user->role != role || user->awaitingApproval) refuse(400, message);
}

// Refuses a teacher or parent link that names an account of another role.
void check_link_targets(model::Repositories& store, const AccountForm& form) {
  if (form.role != "STUDENT") return;
  if (form.teacherId && *form.teacherId)
    require_role(store, **form.teacherId, "TEACHER", "teacherId must name a teacher account");
  if (form.parentIds)
    for (const auto& id : *form.parentIds)
      require_role(store, id, "PARENT", "parentIds must name parent accounts");
}

// Sets a student's teacher and parents as the form says, and drops the links a changed role no
// longer allows. Runs inside the caller's transaction.
void apply_links(model::Repositories& tx, model::User& user, const AccountForm& form) {
  using model::eq;
  const auto teacher_before = user.teacherId;
  const auto parents_before = parent_ids_of(tx, user.id);
  if (user.role != "STUDENT") {
    user.teacherId.reset();
    user.parentId.reset();
    tx.parentLink().remove_many(model::Query<model::ParentLink>(eq(&model::ParentLink::studentId, user.id)));
  } else {
    check_link_targets(tx, form);
    if (form.teacherId) user.teacherId = *form.teacherId;
    if (form.parentIds) {
      tx.parentLink().remove_many(
          model::Query<model::ParentLink>(eq(&model::ParentLink::studentId, user.id)));
      for (const auto& id : *form.parentIds) tx.parentLink().create({"", id, user.id, {}});
      // The single parent field of the own record names the first parent.
      user.parentId = form.parentIds->empty() ? std::nullopt : std::optional(form.parentIds->front());
    }
  }
  if (user.role != "PARENT") {
    tx.parentLink().remove_many(model::Query<model::ParentLink>(eq(&model::ParentLink::parentId, user.id)));
  }
  // Observer links die with the relationship that allowed them: those of a teacher no longer
  // responsible for the student, and of parents no longer linked.
  std::vector<std::string> ended;
  if (teacher_before && teacher_before != user.teacherId) ended.push_back(*teacher_before);
  const auto parents_after = parent_ids_of(tx, user.id);
  for (const auto& id : parents_before)
    if (std::find(parents_after.begin(), parents_after.end(), id) == parents_after.end()) ended.push_back(id);
  model::end_observer_links(tx.database(), user.id, ended);
}

http::Response list_users(Services& services, http::RequestContext& ctx) {
  require_admin(services, ctx);
  auto users = services.store.user().find_many(
      model::Query<model::User>().order_by(&model::User::createdAt, model::Order::Desc));
  // One read of every link instead of one per student.
  std::map<std::string, std::vector<std::string>> parents;
  for (const auto& link : services.store.parentLink().find_many(
           model::Query<model::ParentLink>().order_by(&model::ParentLink::createdAt))) {
    parents[link.studentId].push_back(link.parentId);
  }
  boost::json::array out;
  for (const auto& user : users) out.push_back(admin_account_json(user, parents[user.id]));
  return http::json_response(200, std::move(out));
}

http::Response create_user(Services& services, http::RequestContext& ctx) {
  require_admin(services, ctx);
  auto body = JsonBody::parse(ctx);
  require_fields(body, {"name", "email", "role", "password"},
                 "Missing required fields: name, email, role, password");
  auto form = read_account_form(body);
  const auto taken = [] { return http::error_response(409, "User with this email already exists"); };
  if (services.store.user().find_by_email(form.email)) return taken();
  // Checked before the account exists, so a refused link leaves nothing behind.
  check_link_targets(services.store, form);
  try {
    auto user =
        create_account(services.store, form.email, form.name, form.role, auth::hash_password(*form.password));
    if (form.teacherId || form.parentIds) {
      services.store.transaction([&](model::Repositories& tx) {
        apply_links(tx, user, form);
        tx.user().update(user);
      });
    }
    return http::json_response(201, admin_account_json(services.store, user));
  } catch (const model::UniqueViolation&) {
    return taken();
  }
}

http::Response update_user(Services& services, http::RequestContext& ctx) {
  auto session = require_admin(services, ctx);
  auto body = JsonBody::parse(ctx);
  require_fields(body, {"name", "email", "role"}, "Missing required fields: name, email, role");
  auto form = read_account_form(body);
  // Hashing is slow: done before the transaction that decides the write.
  std::optional<std::string> hash;
  if (form.password) hash = auth::hash_password(*form.password);

  std::optional<http::Response> answer;
  try {
    services.store.transaction(
        [&](model::Repositories& tx) {
          // The caller's and the target's rows are locked, in one order, so two administrators demoting
          // each other at once are taken one after the other and the last one stays.
          auto user = lock_pair(tx, session.user.id, ctx.param("id"));
          if (form.email != user.email) {
            auto other = tx.user().find_by_email(form.email);
            if (other && other->id != user.id) {
              answer = http::error_response(409, "Email already taken by another user");
              return;
            }
          }
          if (user.role == "ADMIN" && form.role != "ADMIN") {
            if (user.id == session.user.id) refuse(400, "You cannot remove your own administrator role");
            if (administrator_count(tx) <= 1)
              refuse(409, "The last administrator must stay an administrator");
          }
          user.name = form.name;
          user.email = form.email;
          user.role = form.role;
          // An absent or empty password keeps the old one.
          if (hash) user.password = *hash;
          apply_links(tx, user, form);
          // The row is locked, so writing it whole undoes no other administrator's change.
          if (!tx.user().update(user)) refuse(404, "User not found");
          answer = http::json_response(200, admin_account_json(tx, user));
        },
        model::TransactionMode::Locking);
  } catch (const model::UniqueViolation&) {
    return http::error_response(409, "Email already taken by another user");
  }
  if (!answer || answer->result_int() != 200) return std::move(*answer);
  // Its sessions carry the stored role: a demoted account loses its rights at once, here.
  services.sessions.account_changed(ctx.param("id"));
  // A new password ends the sessions opened with the old one.
  if (hash) services.sessions.end_sessions(ctx.param("id"));
  return std::move(*answer);
}

// Deleting an account would take its courses (with every student's enrollments and progress) and its
// groups along: it is refused, naming them, until they are handed over. The check and the deletion
// happen under the account's lock, so nothing handed to it meanwhile goes with it.
http::Response delete_user(Services& services, http::RequestContext& ctx) {
  auto session = require_admin(services, ctx);
  const std::string& id = ctx.param("id");
  if (id == session.user.id) refuse(400, "Cannot delete your own account");
  // The checks and the delete are one transaction, so two administrators deleting each other at once
  // can't leave the platform without one. What else refers to the account goes with it or is detached
  // (the store's references cascade or are set to null).
  services.store.transaction(
      [&](model::Repositories& tx) {
        auto user = lock_pair(tx, session.user.id, id);
        auto owned = domain::owned_by(tx, id);
        if (!owned.empty()) refuse_owned(owned);
        if (user.role == "ADMIN" && administrator_count(tx) <= 1) {
          refuse(409, "The last administrator can't be deleted");
        }
        tx.user().remove(id);
      },
      model::TransactionMode::Locking);
  return http::json_response(200, boost::json::object{{"message", "User deleted successfully"}});
}

// POST /api/admin/users/{id}/hand-over { toUserId }: the courses and groups of one account go to another.
http::Response hand_over(Services& services, http::RequestContext& ctx) {
  require_admin(services, ctx);
  auto body = JsonBody::parse(ctx);
  if (body.field("toUserId").missing()) refuse(400, "Missing required field: toUserId");
  const std::string to = *body.id("toUserId");
  const std::string& from = ctx.param("id");
  if (!find_user(services, from)) refuse(404, "User not found");
  if (to == from) refuse(400, "Choose another account to hand over to");
  domain::OwnedRows moved;
  services.store.transaction(
      [&](model::Repositories& tx) {
        // Both accounts locked, always in the same order, so two hand-overs between them cannot deadlock.
        const bool from_first = from < to;
        auto first = tx.user().find_for_update(from_first ? from : to);
        auto second = tx.user().find_for_update(from_first ? to : from);
        if (!(from_first ? first : second)) refuse(404, "User not found");
        if (!(from_first ? second : first)) refuse(404, "Receiving user not found");
        moved = domain::hand_over(tx, from, to);
      },
      model::TransactionMode::Locking);
  boost::json::array courses, groups;
  for (const auto& c : moved.courses) courses.push_back(boost::json::string(c.id));
  for (const auto& g : moved.groups) groups.push_back(boost::json::string(g.id));
  return http::json_response(
      200, boost::json::object{{"courses", std::move(courses)}, {"groups", std::move(groups)}});
}

// POST /api/admin/users/{id}/approve: a teacher account that registered itself may sign in from now on.
http::Response approve_user(Services& services, http::RequestContext& ctx) {
  require_admin(services, ctx);
  const std::string& id = ctx.param("id");
  using model::User;
  // One conditional statement: only an account that still awaits approval changes.
  if (!looks_like_id(id) ||
      services.store.user().update_where({model::set(&User::awaitingApproval, false)},
                                         model::eq(&User::id, id) && model::eq(&User::awaitingApproval, true)) == 0) {
    refuse(404, "No registration awaits approval for this account");
  }
  auto user = services.store.user().find(id);
  if (!user) refuse(404, "User not found");
  return http::json_response(200, admin_account_json(services.store, *user));
}

// POST /api/admin/users/{id}/reject: the registration is refused and the account, never used, removed.
http::Response reject_user(Services& services, http::RequestContext& ctx) {
  require_admin(services, ctx);
  const std::string& id = ctx.param("id");
  using model::User;
  if (!looks_like_id(id) ||
      services.store.user().remove_many(model::Query<User>(model::eq(&User::id, id) &&
                                                           model::eq(&User::awaitingApproval, true))) == 0) {
    refuse(404, "No registration awaits approval for this account");
  }
  return http::json_response(200, boost::json::object{{"message", "Registration rejected"}});
}

}  // namespace

void register_admin(http::Router& router, Services& services) {
  register_admin_overview(router, services);
  router.route("/api/admin/users")
      .get(endpoint(services, {.log_message = "Error fetching users:", .operation = "GET /api/admin/users"},
                    list_users))
      .post(endpoint(services, {.log_message = "Error creating user:", .operation = "POST /api/admin/users"},
                     create_user));
  router.route("/api/admin/users/{id}")
      .put(endpoint(services,
                    {.log_message = "Error updating user:",
                     .operation = "PUT /api/admin/users/[id]",
                     .target_param = "id"},
                    update_user))
      .del(endpoint(services,
                    {.log_message = "Error deleting user:",
                     .operation = "DELETE /api/admin/users/[id]",
                     .target_param = "id"},
                    delete_user));
  router.route("/api/admin/users/{id}/approve")
      .post(endpoint(services,
                     {.log_message = "Error approving user:",
                      .operation = "POST /api/admin/users/[id]/approve",
                      .target_param = "id"},
                     approve_user));
  router.route("/api/admin/users/{id}/reject")
      .post(endpoint(services,
                     {.log_message = "Error rejecting user:",
                      .operation = "POST /api/admin/users/[id]/reject",
                      .target_param = "id"},
                     reject_user));
  router.route("/api/admin/users/{id}/hand-over")
      .post(endpoint(services,
                     {.log_message = "Error handing over:",
                      .operation = "POST /api/admin/users/[id]/hand-over",
                      .target_param = "id"},
                     hand_over));
}

}  // namespace tavrel::api
