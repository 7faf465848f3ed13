#include "api/groups/group_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/query_params.hpp"
#include "api/common/json_body.hpp"
#include "api/common/session_guard.hpp"
#include "api/groups/canvas_elements.hpp"
#include "api/groups/invites.hpp"
#include "domain/group_access.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::Group;
using model::GroupMember;

constexpr std::size_t kMaxNameLength = 200;
constexpr std::size_t kMaxDescriptionLength = 5000;

http::Response list_groups(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  model::Query<Group> query(
      model::in_related(&Group::id, &GroupMember::groupId, model::eq(&GroupMember::studentId, session.user.id)));
  if (auto term = search_query(ctx)) {
    query.where(model::contains(&Group::name, *term) || model::contains(&Group::description, *term));
  }
  auto groups = services.store.group().find_many(query.order_by(&Group::createdAt));
  return http::json_response(200, model::to_json_array(groups));
}

http::Response create_group(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  Group group;
  group.name = body.required_text("name", kMaxNameLength, "Name is required");
  group.description = body.text_as_given("description", kMaxDescriptionLength);
  group.teacherId = session.user.id;
  // The group, its creator's membership and its shared canvas land together.
  services.store.transaction([&](model::Repositories& tx) {
    group = tx.group().create(group);
    GroupMember member;
    member.groupId = group.id;
    member.studentId = session.user.id;
    tx.groupMember().create(member);
    tx.sharedCanvas().create(domain::group_canvas(group));
  });
  return http::json_response(201, group.to_json());
}

}  // namespace

void register_groups(http::Router& router, Services& services) {
  router.route("/api/groups")
      .get(endpoint(services, {.log_message = "Error fetching groups:"},
                    [&services](http::RequestContext& ctx) { return list_groups(services, ctx); }))
      .post(endpoint(services, {.log_message = "Error creating group:"},
                     [&services](http::RequestContext& ctx) { return create_group(services, ctx); }));
  register_group_invites(router, services);
  register_canvas_elements(router, services);
}

}  // namespace tavrel::api
