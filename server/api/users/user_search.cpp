/*
 * Lets staff look up one student by exact email address. The request passes the staff check, then
 * the address checks, then up to two store lookups. The answer is a list of one summary or an
 * empty list.
 */
#include "api/users/user_search.hpp"

#include <algorithm>
#include <cctype>

#include "api/common/endpoint.hpp"
#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/json_body.hpp"
#include "api/common/text_checks.hpp"
#include "api/teacher/teacher_access.hpp"

namespace tavrel::api {

namespace {

http::Response search_users(Services& services, http::RequestContext& ctx) {
  require_staff(services, ctx);
  auto email = single_query(ctx, "email");
  if (!email) refuse(400, "Email is required");
  const std::string given = trim(*email);
  if (given.empty() || utf8_length(given) > kMaxEmailLength) refuse(400, "Invalid email");
  // Addresses are stored lower-cased by the sign-up forms; one typed with capitals still finds them.
  auto user = services.store.user().find_by_email(given);
  // The address is tried as typed first, so an account stored with capitals is found too; the
  // lower-cased lookup follows only on a miss.
  if (!user) {
    std::string lowered = given;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    user = services.store.user().find_by_email(lowered);
  }
  boost::json::array out;
  // An account with another role gives the same empty list as an unknown address, so the answer
  // does not reveal that it exists.
  if (user && user->role == "STUDENT") out.push_back(student_summary(*user));
  return http::json_response(200, out);
}

}  // namespace

void register_user_search(http::Router& router, Services& services) {
  router.route("/api/users/search")
      .get(endpoint(services, {.log_message = "Error searching users:"}, search_users));
}

}  // namespace tavrel::api
