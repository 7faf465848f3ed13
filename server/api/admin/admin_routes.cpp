#include "api/admin/admin_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"
#include "api/users/account_fields.hpp"
#include "api/users/account_json.hpp"
#include "api/users/accounts.hpp"
#include "auth/password.hpp"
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
  user->name = form.name;
  user->email = form.email;
  user->role = form.role;
  // An absent or empty password keeps the old one.
  if (form.password) user->password = auth::hash_password(*form.password);
  try {
    if (!services.store.user().update(*user)) refuse(404, "User not found");
  } catch (const model::UniqueViolation&) {
    return taken();
  }
  return http::json_response(200, account_json(*user));
}

http::Response delete_user(Services& services, http::RequestContext& ctx) {
  auto session = require_admin(services, ctx);
  const std::string& id = ctx.param("id");
  if (!find_user(services, id)) refuse(404, "User not found");
  if (id == session.user.id) refuse(400, "Cannot delete your own account");
  if (!services.store.user().remove(id)) refuse(404, "User not found");
  return http::json_response(200, boost::json::object{{"message", "User deleted successfully"}});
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
}

}  // namespace tavrel::api
