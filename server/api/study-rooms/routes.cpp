/*
 * Lists, creates and joins study rooms for signed-in users. The handlers check the session first,
 * then the request's input, and only then run their store work inside guarded, which turns
 * exceptions into responses. The room rules themselves live in StudyRooms; this code maps its
 * results to status codes. The creator and the joining user are taken from the session, not from
 * the request.
 */
#include "api/study-rooms/routes.hpp"

#include "domain/study_rooms.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/page.hpp"
#include "api/common/refusal.hpp"
#include "core/responses.hpp"
#include "logging/logger.hpp"
#include "model/errors.hpp"

namespace tavrel::api {

namespace json = boost::json;
using domain::study_rooms::JoinResult;
using domain::study_rooms::StudyRooms;

namespace {

http::Response unauthorized() { return http::error_response(401, "Unauthorized"); }

// Runs an endpoint body; a store failure is logged and answered 500 (503 while the database is unreachable).
template <class F>
http::Response guarded(const char* what, F&& body) {
  // Catch clauses are tried in order, so ConnectionLost has to stay ahead of the general handler
  // to get its own answer. The exception's details go to the log, while the client sees a fixed
  // message.
  try {
    return body();
  } catch (const model::ConnectionLost&) {
    return store_unavailable_answer();
  } catch (const std::exception& e) {
    logger().error(std::string(what) + " failed", errorFields(e));
    return http::error_response(500, "Internal server error");
  }
}

}  // namespace

// The handlers keep a reference to `services`, so it must outlive the router.
void register_study_rooms(http::Router& router, Services& services) {
  router.route("/api/study-rooms")
      .get([&services](http::RequestContext& ctx) {
        auto session = services.sessions.auth(ctx);
        if (!session) return unauthorized();
        PageRequest page;
        // Bad paging parameters surface as a Refusal. It is answered here, before the store is
        // read, because guarded has no case for it.
        try {
          page = page_request(ctx);
        } catch (const Refusal& refusal) {
          return refusal.response();
        }
        return guarded("Listing study rooms", [&] {
          // Newest first; `limit` and `cursor` give a window of the list.
          auto rooms = services.store.studyRoom().find_many(
              paged(model::Query<model::StudyRoom>(), &model::StudyRoom::createdAt, model::Order::Desc, page));
          auto res = http::json_response(200, json::object{{"rooms", StudyRooms(services.store).list(rooms)}});
          // The cursor is taken from the same column the query sorts by. The two must change
          // together, or the next page would not continue where this one ended.
          set_next_cursor(res, page, rooms, &model::StudyRoom::createdAt);
          return res;
        });
      })
      .post([&services](http::RequestContext& ctx) {
        auto session = services.sessions.auth(ctx);
        if (!session) return unauthorized();
        auto body = ctx.json_body();
        if (!body) return http::error_response(400, "Invalid JSON body");
        auto parsed = domain::study_rooms::parse_new_room(*body);
        // The parser returns either a list of problems or a NewRoom. The problems are sent back
        // with the 400, and after this branch the std::get below finds the NewRoom.
        if (auto* problems = std::get_if<json::array>(&parsed)) {
          return http::error_response(400, "Invalid study room", *problems);
        }
        return guarded("Creating a study room", [&] {
          auto room = StudyRooms(services.store).create(std::get<domain::study_rooms::NewRoom>(parsed), session->user.id);
          return http::json_response(201, json::object{{"room", std::move(room)}});
        });
      });

  router.route("/api/study-rooms/{roomId}/join").post([&services](http::RequestContext& ctx) {
    auto session = services.sessions.auth(ctx);
    if (!session) return unauthorized();
    const auto& room_id = ctx.param("roomId");
    // An id that is empty or over the length limit gets the same 404 as an unknown room, without a
    // query.
    if (room_id.empty() || room_id.size() > domain::study_rooms::kMaxIdLength) {
      return http::error_response(404, "Study room not found");
    }
    // The body's userId is not trusted: the signed-in user is the one who joins.
    return guarded("Joining a study room", [&] {
      StudyRooms rooms(services.store);
      // Joined and AlreadyIn share one path, so repeating a join, for example after a lost
      // response, answers 200 with the room again. A user without a name joins with an empty one.
      switch (rooms.join(room_id, session->user.id, session->user.name.value_or(""), std::nullopt)) {
        case JoinResult::NotFound:
          return http::error_response(404, "Study room not found");
        case JoinResult::Full:
          return http::error_response(409, "Study room is full");
        case JoinResult::Joined:
        case JoinResult::AlreadyIn:
          break;
      }
      // Read after the join so that the answer shows the room as it is now. The room may have
      // disappeared between the two calls, hence the second 404.
      auto room = rooms.room(room_id);
      if (!room) return http::error_response(404, "Study room not found");
      return http::json_response(200, json::object{{"room", std::move(*room)}});
    });
  });
}

}  // namespace tavrel::api
