#pragma once
// Who may work in a stored study group and on a shared canvas. The JSON API and the real-time channel
// both ask here, so a canvas is open or closed to the same people on both.
#include <optional>
#include <string>
#include <string_view>

#include "model/store.hpp"

namespace tavrel::domain {

// The community canvas every signed-in user shares; it belongs to no group.
inline constexpr std::string_view kCommunityCanvasId = "default-canvas";

// The group's teacher and its members.
bool belongs_to_group(model::Repositories& store, const model::Group& group, const std::string& user_id);

// The community canvas is open to every signed-in user; a group's canvas to the people of its group.
// Any other id (no stored canvas, or a canvas whose group is gone) is closed to everyone.
bool may_use_canvas(model::Repositories& store, const std::string& canvas_id, const std::string& user_id);

// Roles inside a study group, lowest first; a higher role outranks every lower one.
enum class GroupRole { Member, Contributor, Moderator, Owner };

// "owner", "moderator", "contributor" or "member"; nullopt for any other text.
std::optional<GroupRole> parse_group_role(std::string_view text);
std::string_view group_role_name(GroupRole role);

// The role a membership carries. The group's creator owns it, whatever the row says; an "owner" stored
// on anyone else counts as a plain member (ownership moves only with the group itself).
GroupRole role_in(const model::Group& group, const model::GroupMember& member);

// The user's role in the group: the creator owns it; other users by their membership; nullopt for
// users outside it.
std::optional<GroupRole> role_of(model::Repositories& store, const model::Group& group,
                                 const std::string& user_id);

// Owners and moderators manage members: nobody acts on someone of equal or higher rank (so nobody acts on
// the owner), and nobody grants a role as high as their own.
bool manages_members(GroupRole role);
bool may_act_on(GroupRole actor, GroupRole target);
bool may_grant(GroupRole actor, GroupRole granted);

// The canvas made with a group: it has the group's id, so a group's canvas is found without a lookup.
model::SharedCanvas group_canvas(const model::Group& group);

}  // namespace tavrel::domain
