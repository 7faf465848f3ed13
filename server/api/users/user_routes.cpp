/*
 * Answers public registration and the signed-in caller's request for their own record.
 * Registration has two halves: the request handler parses and logs the body, collects every field
 * problem and looks the address up, then the password pool hashes the password and writes the
 * account. The Registration filled by validate carries the cleaned fields from the first half to
 * the second. A taken address can come to light in either half, and both give the same 409.
 */
#include "api/users/user_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "api/users/account_fields.hpp"
#include "api/users/account_json.hpp"
#include "api/users/accounts.hpp"
#include "auth/password.hpp"
#include "auth/session.hpp"
#include "core/offload.hpp"
#include "logging/logger.hpp"

namespace tavrel::api {

namespace {

// Counted in bytes: a text of 300 bytes is logged as its first 256 plus "...", while one of
// exactly 256 is logged whole.
constexpr std::size_t kLoggedTextLimit = 256;

// The body as the registration log shows it: the password masked, long texts cut short.
boost::json::object loggable_body(const boost::json::object& body) {
  boost::json::object out;
  for (const auto& [key, value] : body) {
    // Tested before the value's type, so the mask also covers a password sent as a number, object
    // or array.
    if (key == "password") {
      out[key] = "***";
    } else if (value.is_string() && value.get_string().size() > kLoggedTextLimit) {
      // Built with an explicit length, so only the first kLoggedTextLimit bytes are copied.
      out[key] = std::string(value.get_string().data(), kLoggedTextLimit) + "...";
    } else if (value.is_structured()) {
      // Nested values are named, not copied, since the length limit above looks at top-level texts
      // only.
      out[key] = value.is_object() ? "[object]" : "[array]";
    } else {
      out[key] = value;
    }
  }
  return out;
}

// The path is an array even for a single field: a bad email gives {"path": ["email"], "message":
// "Invalid email format"}.
boost::json::object problem(std::string_view field, std::string_view message) {
  return {{"path", boost::json::array{boost::json::string(field)}}, {"message", message}};
}

struct Registration {
  std::string email;
  std::string name;
  std::string password;
  // Kept when the body names no role.
  std::string role = "STUDENT";
};

// Every problem of the submitted registration, each with its field's path and a message.
boost::json::array validate(const JsonBody& body, Registration& out) {
  // Checking goes on after a problem, so one answer reports all bad fields. `out` is filled even
  // from bad input and may be used only when the returned list is empty.
  boost::json::array problems;
  auto email = body.field("email");
  // Stored as sign-in looks it up: trimmed and lower-cased (the registration page sends it so too).
  out.email = auth::normalized_email(email.text);
  if (email.kind != FieldValue::Kind::Text || !is_valid_email(out.email)) {
    problems.push_back(problem("email", "Invalid email format"));
  }

  auto name = body.field("name");
  if (name.kind != FieldValue::Kind::Text || trim(name.text).empty()) {
    // The blank test uses the trimmed name, but the length is that of the name as sent, so
    // surrounding spaces count towards the limit.
    problems.push_back(problem("name", "Name is required"));
  } else if (utf8_length(name.text) > kMaxNameLength) {
    problems.push_back(
        problem("name", "Name must be at most " + std::to_string(kMaxNameLength) + " characters"));
  }
  out.name = trim(name.text);

  auto password = body.field("password");
  if (password.kind != FieldValue::Kind::Text || utf8_length(password.text) < kMinPasswordLength) {
    problems.push_back(problem("password", "Password must be at least 6 characters"));
  } else if (auto why = password_problem(password.text)) {
    // Reached only when the length is sufficient, so a password adds at most one problem.
    problems.push_back(problem("password", *why));
  }
  // Unlike the email and the name, the password is kept exactly as typed, spaces included.
  out.password = password.text;

  auto role = body.field("role");
  if (!role.missing()) {
    // The match is exact: "student" in small letters is refused, and so is an administrator role.
    if (role.kind == FieldValue::Kind::Text &&
        (role.text == "STUDENT" || role.text == "TEACHER" || role.text == "PARENT")) {
      out.role = role.text;
    } else {
      problems.push_back(problem("role", "Role must be one of: STUDENT, TEACHER, PARENT"));
    }
  }
  return problems;
}

http::Response email_in_use(const std::string& email) {
  logger().info("User already exists:", {{"email", email}});
  return http::error_response(409, "Email already in use");
}

http::Response register_user(Services& services, http::RequestContext& ctx) {
  // Comes before parsing, so with registration turned off the body is neither read into fields nor
  // logged.
  if (!services.settings.self_registration()) refuse(403, "Self-registration is turned off");
  auto body = JsonBody::parse(ctx);
  logger().info("POST /api/users - Received data:", {{"body", loggable_body(body.object())}});

  Registration registration;
  auto problems = validate(body, registration);
  if (!problems.empty()) {
    logger().info("Validation failed:", {{"errors", problems}});
    return http::error_response(400, "Validation failed", problems);
  }
  // Spares the cost of a hash when the address is already taken. It does not guarantee uniqueness:
  // another request can still write the address before the pool does, which the catch below
  // handles.
  if (services.store.user().find_by_email(registration.email)) return email_in_use(registration.email);

  // bcrypt runs on the password pool, so that registrations cannot occupy the worker threads.
  return http::continue_on(
      auth::password_pool(), ctx,
      [&services, registration](http::RequestContext&) {
        // Runs after register_user has returned, hence the copy of `registration` in the capture;
        // `services` is held by reference and must outlive the task.
        const std::string hash = auth::hash_password(registration.password);
        model::User user;
        try {
          user =
              create_account(services.store, registration.email, registration.name, registration.role, hash,
                             std::nullopt, AccountMadeBy::SelfRegistration);
        } catch (const model::UniqueViolation&) {
          // A registration of the same address won the race between our check and our write.
          return email_in_use(registration.email);
        }
        logger().info("User created successfully:", {{"email", user.email}});
        boost::json::object answer{{"message", "User created successfully"}, {"user", registration_json(user)}};
        // A teacher account waits for an administrator's approval before it can sign in.
        if (user.awaitingApproval) answer["awaitingApproval"] = true;
        return http::json_response(201, std::move(answer));
      },
      failure_answer);
}

http::Response current_user(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx, "Unauthorized - Please log in");
  // The record is read afresh by the session's user id, so an account that is no longer in the
  // store gives 404 despite a valid session.
  auto user = services.store.user().find(session.user.id);
  if (!user) refuse(404, "User not found");
  return http::json_response(200, own_record_json(*user));
}

}  // namespace

void register_users(http::Router& router, Services& services) {
  router.route("/api/users").post(endpoint(services, {.log_message = "Error creating user:"}, register_user));
  router.route("/api/users/me")
      .get(endpoint(services,
                    {.log_message = "Error fetching current user:", .operation = "GET /api/users/me"},
                    current_user));
}

}  // namespace tavrel::api
