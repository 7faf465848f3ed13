/*
 * Creates and lists invitation codes, and lets a user join a group with one. Invites are sent out
 * through invites_json, which embeds the creator and the group. Joining brings the typed code to
 * the form codes are stored in, spends one of the user's daily attempts, and then does the lookup,
 * the checks and the new member row in one locking transaction.
 */
#include "api/groups/invites.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/groups/group_guard.hpp"
#include "api/groups/group_json.hpp"
#include "api/groups/invite_code.hpp"
#include "api/courses/course_fields.hpp"
#include "domain/group_access.hpp"
#include "model/account_state.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

namespace json = boost::json;
using model::Group;
using model::GroupInvite;
using model::GroupMember;

// Bounds the limit set on an invite, which is separate from the group's own maxMembers; join_group
// applies both.
constexpr std::int64_t kMaxMembers = 10000;
constexpr std::int64_t kMaxHours = 24 * 365;
// Join attempts one user may make per UTC day: enough for every real invitation, far too few to guess a code.
constexpr int kJoinAttemptsPerDay = 30;

// Invites with their `creator` and `group` (with `_count.members`) embedded.
json::array invites_json(model::Repositories& store, const std::vector<GroupInvite>& invites) {
  // Creators, groups and member counts are each fetched once for the whole list, so the number of
  // queries stays the same however many invites there are.
  auto creators = model::index_by_id(
      store.user().find_many(model::in(&model::User::id, model::pluck(invites, &GroupInvite::creatorId))));
  const auto group_ids = model::pluck(invites, &GroupInvite::groupId);
  auto groups = model::index_by_id(store.group().find_many(model::in(&Group::id, group_ids)));
  const auto sizes =
      store.groupMember().count_by(&GroupMember::groupId, model::in(&GroupMember::groupId, group_ids));
  json::array out;
  for (const auto& invite : invites) {
    auto entry = invite.to_json();
    auto creator = creators.find(invite.creatorId);
    entry["creator"] = creator == creators.end()
                           ? json::value(nullptr)
                           : json::value(model::pick(creator->second.to_json(), {"id", "name", "email"}));
    // An invite need not name a group; one without a group, or whose group is not found, is shown
    // with a null group.
    auto group = invite.groupId ? groups.find(*invite.groupId) : groups.end();
    if (group == groups.end()) {
      entry["group"] = nullptr;
    } else {
      auto summary = model::pick(group->second.to_json(), {"id", "name", "description"});
      // A group that does not appear in the counts is shown with 0 members.
      summary["_count"] =
          json::object{{"members", sizes.contains(group->first) ? sizes.at(group->first) : 0}};
      entry["group"] = std::move(summary);
    }
    out.push_back(std::move(entry));
  }
  return out;
}

http::Response list_invites(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto invites = services.store.groupInvite().find_many(
      model::Query<GroupInvite>(model::eq(&GroupInvite::creatorId, session.user.id))
          .order_by(&GroupInvite::createdAt));
  return http::json_response(200, invites_json(services.store, invites));
}

// Members see all of the group's codes, whoever created them, while list_invites goes by creator
// across groups.
http::Response list_group_invites(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto group = require_group_member(services.store, ctx, session).group;
  auto invites = services.store.groupInvite().find_many(
      model::Query<GroupInvite>(model::eq(&GroupInvite::groupId, group.id))
          .order_by(&GroupInvite::createdAt));
  return http::json_response(200, invites_json(services.store, invites));
}

// `expiresAt` (a date-time), or `expiresInHours` from now; neither means no expiry.
std::optional<model::Timestamp> expiry(const JsonBody& body) {
  // The hours win when both fields are sent, and expiresAt is then not looked at. The longest span
  // is 8760 hours, or 365 days.
  if (auto hours = body.integer("expiresInHours", 1, kMaxHours))
    return model::now() + std::chrono::hours(*hours);
  auto field = body.field("expiresAt");
  if (field.missing()) return std::nullopt;
  std::optional<model::Timestamp> when;
  // A value that is not text leaves the result empty, so it is refused with the same message as
  // text that does not parse.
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
  invite.description = body.text("description", kMaxGroupDescriptionLength).value_or("");
  // This limits the size of the whole group at the time of joining, not the number of times the
  // code is used.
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
    // Uniqueness is left to the insert instead of being looked up first, so two requests that draw
    // the same code cannot both store it. A failed create does not assign, so the invite keeps its
    // fields for the next round.
    invite.code = new_invite_code();
    try {
      invite = services.store.groupInvite().create(invite);
      break;
    } catch (const model::UniqueViolation&) {
      // The fifth collision in a row is passed on to the caller, which keeps the loop from running
      // forever.
      if (attempt == 5) throw;
    }
  }
  return http::json_response(201, invites_json(services.store, {invite}).front());
}

http::Response join_group(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  const auto code = normalized_invite_code(body.required_text("inviteCode", 64, "Invite code is required"));
  // Integer division turns milliseconds into a day number that changes at midnight UTC:
  // 1,700,000,000,000 / 86,400,000 gives 19675.
  const auto day = model::to_ms(model::now()) / (24 * 60 * 60 * 1000);
  // The attempt is spent before the code is looked up and outside the transaction below, so a join
  // that is refused there still counts.
  if (!model::take_group_join_attempt(services.store.database(), session.user.id, day, kJoinAttemptsPerDay)) {
    refuse(429, "Too many join attempts; try again tomorrow");
  }
  Group joined;
  // The member count read here decides whether one more fits.
  services.store.transaction(
      [&](model::Repositories& tx) {
        auto invite = tx.groupInvite().find_by(&GroupInvite::code, code);
        // Unknown, inactive and groupless codes get the same answer, so the reply does not tell
        // which codes exist.
        if (!invite || !invite->isActive || !invite->groupId) refuse(404, "Invite not found");
        // An invite is already expired at the exact moment of expiresAt.
        if (invite->expiresAt && *invite->expiresAt <= model::now()) refuse(410, "This invite has expired");
        // Locks the group's row, so parallel joins to one group wait for each other and the count
        // below still holds when the member is added.
        auto group = tx.group().find_for_update(*invite->groupId);
        if (!group) refuse(404, "Invite not found");
        // Set before the early return, because the reply is built from it for someone who is
        // already in as well.
        joined = *group;
        if (domain::role_of(tx, *group, session.user.id)) return;  // already in: nothing to add
        const auto members = tx.groupMember().count(model::eq(&GroupMember::groupId, group->id));
        // The count is taken without the newcomer, so equality means full. With an invite limit of
        // 10 and 9 members the caller becomes the tenth; with 10 they are refused. The smaller of
        // the two limits decides.
        if (members >= invite->maxMembers || (group->maxMembers && members >= *group->maxMembers)) {
          refuse(409, "This group is full");
        }
        // The role is not set here, so a joiner gets the default of GroupMember.
        GroupMember member;
        member.groupId = group->id;
        member.studentId = session.user.id;
        tx.groupMember().create(member);
      },
      model::TransactionMode::Locking);
  return http::json_response(200, group_json(services.store, joined));
}

}  // namespace

void register_group_invites(http::Router& router, Services& services) {
  router.route("/api/groups/invites")
      .get(endpoint(services, {.log_message = "Error fetching group invites:"}, list_invites))
      .post(endpoint(services, {.log_message = "Error creating group invite:"}, create_invite));
  router.route("/api/groups/{groupId}/invites")
      .get(endpoint(services, {.log_message = "Error fetching group invites:"}, list_group_invites));
  router.route("/api/groups/join")
      .post(endpoint(services, {.log_message = "Error joining group:"}, join_group));
}

}  // namespace tavrel::api
