/*
 * Turns the groupId in a request's path into the stored group and the caller's role, checking in a
 * fixed order: the id's form, the row, then the role. A caller outside an existing group thus gets
 * 403, not 404.
 */
#include "api/groups/group_guard.hpp"

#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"

namespace tavrel::api {

std::string checked_group_id(const std::string& id) {
  if (!looks_like_id(id)) refuse(400, "Invalid groupId");
  return id;
}

GroupCaller require_group_member(model::Repositories& store, const http::RequestContext& ctx,
                                 const auth::Session& caller) {
  const auto id = checked_group_id(ctx.param("groupId"));
  // Locks the group's row when the caller runs in a locking transaction, so its members stay as read.
  auto group = store.group().find_for_update(id);
  if (!group) refuse(404, "Group not found");
  auto role = domain::role_of(store, *group, caller.user.id);
  if (!role) refuse(403, "Forbidden");
  return {std::move(*group), *role};
}

GroupCaller require_group_owner(model::Repositories& store, const http::RequestContext& ctx,
                                const auth::Session& caller) {
  auto found = require_group_member(store, ctx, caller);
  // Bad ids and outsiders are already refused above, so only the caller's rank is left to check.
  if (found.role != domain::GroupRole::Owner) refuse(403, "Only the group's owner may do this");
  return found;
}

}  // namespace tavrel::api
