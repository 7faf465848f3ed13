#pragma once
// The group a /api/groups/{groupId}/... request names, with the caller's role in it, or the refusal:
// 400 for an id that can't be one, 404 "Group not found", 403 "Forbidden" for callers outside the group.
#include <string>

#include "api/services.hpp"
#include "auth/session.hpp"
#include "domain/group_access.hpp"

namespace tavrel::api {

struct GroupCaller {
  model::Group group;
  domain::GroupRole role;
};

// Reads through `store` (the store, or a transaction's repositories so the read decides the write).
GroupCaller require_group_member(model::Repositories& store, const http::RequestContext& ctx,
                                 const auth::Session& caller);

// As require_group_member, and only for the group's owner (403 otherwise).
GroupCaller require_group_owner(model::Repositories& store, const http::RequestContext& ctx,
                                const auth::Session& caller);

// A group id from the path or a body, refused with 400 when it can't name a row.
std::string checked_group_id(const std::string& id);

}  // namespace tavrel::api
