/*
 * Changes a member's role or removes a member from a group, both through a shared lookup of the
 * caller, the group and the named membership. Each handler does its lookup, permission check and
 * write in one locking transaction, so that the ranks it judged still hold when it writes. The
 * answer is built after the transaction from the group copied out of it, with the members read
 * again so that the change shows.
 */
#include "api/groups/group_members.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "api/groups/group_guard.hpp"
#include "api/groups/group_json.hpp"

namespace tavrel::api {

namespace {

using domain::GroupRole;
using model::GroupMember;

// caller.role is the rank of the person asking, role that of the person the path names.
struct Target {
  GroupCaller caller;
  GroupMember member;
  GroupRole role;
};

// The group, the caller's role in it and the membership the path names, read in the caller's transaction.
Target target_of(model::Repositories& tx, const http::RequestContext& ctx, const auth::Session& session) {
  auto caller = require_group_member(tx, ctx, session);
  const auto& user_id = ctx.param("userId");
  if (!looks_like_id(user_id)) refuse(400, "Invalid userId");
  // Looks in the membership rows only, so a teacher without such a row can't be a target and gives
  // 404.
  auto member = tx.groupMember().find_first(model::eq(&GroupMember::groupId, caller.group.id) &&
                                            model::eq(&GroupMember::studentId, user_id));
  if (!member) refuse(404, "Member not found");
  const auto role = domain::role_in(caller.group, *member);
  return {std::move(caller), std::move(*member), role};
}

http::Response change_role(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  const auto role = domain::parse_group_role(body.required_text("role", 20, "Role is required"));
  if (!role) body.refuse_field("role", "one of owner, moderator, contributor, member");
  model::Group group;
  services.store.transaction(
      [&](model::Repositories& tx) {
        auto target = target_of(tx, ctx, session);
        // Both checks must pass: the caller may act on the member's present role, and may grant
        // the new one. The right to act on someone does not carry the right to hand out any role.
        if (!domain::may_act_on(target.caller.role, target.role) ||
            !domain::may_grant(target.caller.role, *role)) {
          refuse(403, "Your role in this group does not allow this");
        }
        // Writes the role alone, so the rest of the membership row is not written back from the
        // copy read above.
        tx.groupMember().update_fields(
            target.member.id, {model::set(&GroupMember::role, std::string(domain::group_role_name(*role)))});
        group = target.caller.group;
      },
      model::TransactionMode::Locking);
  return http::json_response(200, group_json(services.store, group));
}

http::Response remove_member(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  model::Group group;
  services.store.transaction(
      [&](model::Repositories& tx) {
        auto target = target_of(tx, ctx, session);
        // Naming oneself in the path means leaving; the caller's rank is then not compared with
        // itself, and only the owner is refused.
        const bool leaving = target.member.studentId == session.user.id;
        // Anyone but the owner may leave; only a higher-ranked manager removes someone else.
        if (leaving ? target.role == GroupRole::Owner
                    : !domain::may_act_on(target.caller.role, target.role)) {
          refuse(403, "Your role in this group does not allow this");
        }
        tx.groupMember().remove(target.member.id);
        group = target.caller.group;
      },
      model::TransactionMode::Locking);
  return http::json_response(200, group_json(services.store, group));
}

}  // namespace

void register_group_members(http::Router& router, Services& services) {
  router.route("/api/groups/{groupId}/members/{userId}")
      .put(endpoint(services, {.log_message = "Error updating group member:"}, change_role))
      .del(endpoint(services, {.log_message = "Error removing group member:"}, remove_member));
}

}  // namespace tavrel::api
