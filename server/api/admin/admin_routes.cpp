#include "api/admin/admin_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"
#include "api/users/account_fields.hpp"
#include "api/users/account_json.hpp"
#include "api/users/accounts.hpp"
#include "auth/password.hpp"
#include "domain/account_ownership.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

auth::Session require_admin(Services& services, http::RequestContext& ctx) {
  auto session = services.sessions.auth(ctx);
  if (!session || !services.sessions.is_admin_now(*session))
    refuse(403, "Unauthorized - Admin access required");
  return std::move(*session);
}

struct AccountForm {
  std::string name;
  std::string email;
  std::string role;
  std::optional<std::string> password;
};

// Reads name, email, role and password after the missing-field check: types, sizes, the role and the
// e-mail's form. A password that is missing stays nullopt.
AccountForm read_account_form(const JsonBody& body) {
  AccountForm form;
  form.name = *body.text("name", kMaxNameLength);
  auto role = body.field("role");
  if (role.kind != FieldValue::Kind::Text || !is_valid_role(role.text)) {
    refuse(400, "Invalid role. Must be one of: ADMIN, TEACHER, STUDENT, PARENT");
  }
  form.role = role.text;
  form.email = *body.text("email", kMaxEmailLength);
  if (!is_valid_email(form.email)) refuse(400, "Invalid email format");
  form.password = body.text("password", kMaxPasswordLength);
  if (form.password) {
    if (auto why = password_problem(*form.password)) refuse(400, *why);
  }
  return form;
}

void require_fields(const JsonBody& body, std::initializer_list<std::string_view> names,
                    std::string_view message) {
  for (auto name : names)
    if (body.field(name).missing()) refuse(400, message);
}

[[noreturn]] void refuse_owned(const domain::OwnedRows& owned) {
  boost::json::array courses, groups;
  for (const auto& c : owned.courses) courses.push_back(boost::json::object{{"id", c.id}, {"title", c.title}});
  for (const auto& g : owned.groups) groups.push_back(boost::json::object{{"id", g.id}, {"name", g.name}});
  throw Refusal(http::json_response(409, boost::json::object{{"error", domain::describe_owned(owned)},
                                                             {"courses", std::move(courses)},
                                                             {"groups", std::move(groups)}}));
}

std::optional<model::User> find_user(Services& services, const std::string& id) {
  if (!looks_like_id(id)) return std::nullopt;
  return services.store.user().find(id);
}

http::Response list_users(Services& services, http::RequestContext& ctx) {
  require_admin(services, ctx);
  auto users = services.store.user().find_many(
      model::Query<model::User>().order_by(&model::User::createdAt, model::Order::Desc));
  boost::json::array out;
  for (const auto& user : users) out.push_back(account_json(user));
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
  try {
    auto user =
        create_account(services.store, form.email, form.name, form.role, auth::hash_password(*form.password));
    return http::json_response(201, account_json(user));
  } catch (const model::UniqueViolation&) {
    return taken();
  }
}

http::Response update_user(Services& services, http::RequestContext& ctx) {
  require_admin(services, ctx);
  auto body = JsonBody::parse(ctx);
  require_fields(body, {"name", "email", "role"}, "Missing required fields: name, email, role");
  auto form = read_account_form(body);
  auto user = find_user(services, ctx.param("id"));
  if (!user) refuse(404, "User not found");

  const auto taken = [] { return http::error_response(409, "Email already taken by another user"); };
  if (form.email != user->email) {
    auto other = services.store.user().find_by_email(form.email);
    if (other && other->id != user->id) return taken();
  }
  // Only the fields of the form are written (not a whole row read earlier), so two administrators
  // editing one account at once never undo each other's other changes. An absent or empty password
  // keeps the old one.
  using model::User;
  std::vector<model::Assignment<User>> changes{model::set(&User::name, form.name), model::set(&User::email, form.email),
                                               model::set(&User::role, form.role)};
  if (form.password) changes.push_back(model::set(&User::password, auth::hash_password(*form.password)));
  try {
    if (!services.store.user().update_fields(user->id, changes)) refuse(404, "User not found");
  } catch (const model::UniqueViolation&) {
    return taken();
  }
  // A new password ends the sessions opened with the old one.
  if (form.password) services.sessions.end_sessions(user->id);
  user = services.store.user().find(user->id);
  if (!user) refuse(404, "User not found");
  return http::json_response(200, account_json(*user));
}

// Deleting an account would take its courses (with every student's enrollments and progress) and its
// groups along: it is refused, naming them, until they are handed over. The check and the deletion
// happen under the account's lock, so nothing handed to it meanwhile goes with it.
http::Response delete_user(Services& services, http::RequestContext& ctx) {
  auto session = require_admin(services, ctx);
  const std::string& id = ctx.param("id");
  if (!find_user(services, id)) refuse(404, "User not found");
  if (id == session.user.id) refuse(400, "Cannot delete your own account");
  services.store.transaction(
      [&](model::Repositories& tx) {
        if (!tx.user().find_for_update(id)) refuse(404, "User not found");
        auto owned = domain::owned_by(tx, id);
        if (!owned.empty()) refuse_owned(owned);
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
  return http::json_response(200, boost::json::object{{"courses", std::move(courses)}, {"groups", std::move(groups)}});
}

template <class F>
http::Handler admin_endpoint(Services& services, std::string log_message, std::string operation, F f,
                             bool with_target = false) {
  return endpoint(services,
                  {.log_message = std::move(log_message),
                   .operation = std::move(operation),
                   .target_param = with_target ? "id" : ""},
                  [&services, f](http::RequestContext& ctx) { return f(services, ctx); });
}

}  // namespace

void register_admin(http::Router& router, Services& services) {
  router.route("/api/admin/users")
      .get(admin_endpoint(services, "Error fetching users:", "GET /api/admin/users", list_users))
      .post(admin_endpoint(services, "Error creating user:", "POST /api/admin/users", create_user));
  router.route("/api/admin/users/{id}")
      .put(admin_endpoint(services, "Error updating user:", "PUT /api/admin/users/[id]", update_user, true))
      .del(admin_endpoint(services, "Error deleting user:", "DELETE /api/admin/users/[id]", delete_user,
                          true));
  router.route("/api/admin/users/{id}/hand-over")
      .post(admin_endpoint(services, "Error handing over:", "POST /api/admin/users/[id]/hand-over", hand_over, true));
}

}  // namespace tavrel::api
