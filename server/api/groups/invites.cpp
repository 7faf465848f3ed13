#include "api/groups/invites.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/groups/invite_code.hpp"
#include "domain/group_access.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::GroupInvite;

constexpr std::size_t kMaxTitleLength = 200;
constexpr std::size_t kMaxDescriptionLength = 5000;
constexpr std::int64_t kMaxMembers = 10000;

http::Response list_invites(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto invites = services.store.groupInvite().find_many(
      model::Query<GroupInvite>(model::eq(&GroupInvite::creatorId, session.user.id)).order_by(&GroupInvite::createdAt));
  return http::json_response(200, model::to_json_array(invites));
}

std::optional<model::Timestamp> expiry(const JsonBody& body) {
  auto field = body.field("expiresAt");
  if (field.missing()) return std::nullopt;
  std::optional<model::Timestamp> when;
  if (field.kind == FieldValue::Kind::Text) when = model::parse_iso8601(field.text);
  if (!when) body.refuse_field("expiresAt", "an ISO 8601 date-time");
  return when;
}

http::Response create_invite(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  GroupInvite invite;
  invite.groupId = body.id("groupId");
  invite.title = body.text("title", kMaxTitleLength).value_or("Study Group Invite");
  invite.description = body.text("description", kMaxDescriptionLength).value_or("");
  invite.maxMembers = static_cast<int>(body.integer("maxMembers", 1, kMaxMembers).value_or(10));
  invite.expiresAt = expiry(body);
  // An invite is a key into its group: only the group's members and teacher may make one.
  if (invite.groupId) {
    auto group = services.store.group().find(*invite.groupId);
    if (!group) refuse(404, "Group not found");
    if (!domain::belongs_to_group(services.store, *group, session.user.id)) refuse(403, "Forbidden");
  }
  invite.creatorId = session.user.id;
  // Codes are unique; a drawn code that is taken already is drawn again.
  for (int attempt = 1;; ++attempt) {
    invite.code = new_invite_code();
    try {
      invite = services.store.groupInvite().create(invite);
      break;
    } catch (const model::UniqueViolation&) {
      if (attempt == 5) throw;
    }
  }
  return http::json_response(201, invite.to_json());
}

}  // namespace

void register_group_invites(http::Router& router, Services& services) {
  router.route("/api/groups/invites")
      .get(endpoint(services, {.log_message = "Error fetching group invites:"},
                    [&services](http::RequestContext& ctx) { return list_invites(services, ctx); }))
      .post(endpoint(services, {.log_message = "Error creating group invite:"},
                     [&services](http::RequestContext& ctx) { return create_invite(services, ctx); }));
}

}  // namespace tavrel::api
