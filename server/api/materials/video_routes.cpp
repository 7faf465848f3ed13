/*
 * Serves the video list, video publishing and entry to conference rooms. Handlers check the
 * session, validate the query or body, and leave storage to list_videos and publish_video. A room
 * name links the routes: publish_video gives one to a live session, and the conference handler
 * looks it up to decide who enters and who moderates.
 */
#include "api/materials/video_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/materials/material_access.hpp"
#include "api/materials/video_library.hpp"
#include "api/teacher/teacher_access.hpp"
#include "auth/conference_token.hpp"
#include "model/time.hpp"

namespace tavrel::api {

namespace {

// One day, 86400 seconds; the bound also keeps the later cast of duration to int lossless.
constexpr std::int64_t kMaxVideoSeconds = 24 * 3600;

// An absent type leaves kind at All, while an unknown one such as type=audio is refused rather
// than ignored, so a typo does not quietly return the full list.
VideoFilter read_filter(const http::RequestContext& ctx) {
  VideoFilter filter;
  if (auto type = single_query(ctx, "type")) {
    if (*type == "live") {
      filter.kind = VideoFilter::Kind::Live;
    } else if (*type == "recorded") {
      filter.kind = VideoFilter::Kind::Recorded;
    } else {
      refuse(400, "type must be live or recorded");
    }
  }
  if (auto meeting = single_query(ctx, "meetingId")) {
    if (!is_meeting_id(*meeting)) refuse(400, "Invalid meeting id");
    filter.meetingId = std::move(*meeting);
  }
  return filter;
}

http::Response list_video_materials(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  return http::json_response(200, list_videos(services, session.user.id, read_filter(ctx)));
}

VideoDraft read_video_draft(const http::RequestContext& ctx) {
  try {
    // The material fields fill the first member and the rest keep their defaults, so a multipart
    // upload returned on the next line is a recording with no duration or thumbnail. A JSON
    // request is parsed again below for the video fields.
    VideoDraft draft{read_material_draft(ctx)};
    if (is_multipart(ctx)) return draft;  // a recording uploaded as a file
    const JsonBody body = JsonBody::parse(ctx);
    draft.isLive = body.flag("isLive").value_or(false);
    if (auto seconds = body.integer("duration", 1, kMaxVideoSeconds)) draft.duration = static_cast<int>(*seconds);
    draft.thumbnailUrl = body.text("thumbnailUrl", 2048);
    if (draft.thumbnailUrl && !is_web_address(*draft.thumbnailUrl))
      body.refuse_field("thumbnailUrl", "an http or https address");
    return draft;
  } catch (const MalformedBody&) {
    refuse(400, "The request body must be a JSON object");
  }
}

// The role is checked before the body is read, and the course after it, because the course id
// comes from the body.
http::Response create(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto role = current_role(services, session);
  if (role != "TEACHER" && role != "ADMIN") refuse(403, "Only teachers publish videos");
  auto draft = read_video_draft(ctx);
  if (draft.material.courseId) require_course_teacher(services, session, *draft.material.courseId);
  return http::json_response(201, publish_video(services, std::move(draft), session.user.id));
}

http::Response conference(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto room = single_query(ctx, "room");
  if (!room || !is_meeting_id(*room)) refuse(400, "Invalid meeting id");
  // A published live session admits only those who may read it; any other room is an ad-hoc meeting.
  bool moderator = true;
  // Without a video row for the room, moderator stays true. With one, an unreadable material ends
  // in 404, and the caller moderates only as its teacher: an enrolled student gets false.
  if (services.store.videoSession().find_by(&model::VideoSession::meetingId, *room)) {
    auto material = readable_meeting(services, session.user.id, *room);
    if (!material) refuse(404, "Meeting not found");
    moderator = material->teacherId == session.user.id;
  }
  const Config& config = services.config;
  boost::json::object answer{
      {"host", config.conference_host}, {"origin", conference_origin(config.conference_host)}, {"token", nullptr}};
  // Unless both app id and secret are set, the token stays null and the answer carries just the
  // host and origin.
  if (!config.conference_app_id.empty() && !config.conference_app_secret.empty()) {
    // The guest's name falls back to the email when unset, and now_s is milliseconds divided by
    // 1000, so 5000 becomes 5.
    auth::ConferenceTokenRequest request{.app_id = config.conference_app_id,
                                         .secret = config.conference_app_secret,
                                         .host = config.conference_host,
                                         .room = *room,
                                         .guest = {session.user.id, session.user.name.value_or(session.user.email),
                                                   session.user.email, moderator},
                                         .now_s = model::to_ms(model::now()) / 1000};
    answer["token"] = auth::conference_token(request);
  }
  return http::json_response(200, std::move(answer));
}

}  // namespace

void register_video_materials(http::Router& router, Services& services) {
  router.route("/api/materials/video")
      .takes_files()
      .get(endpoint(services, {.log_message = "Error fetching videos:"},
                    list_video_materials))
      .post(endpoint(services, {.log_message = "Error creating video:"},
                     create));
  router.route("/api/video/conference")
      .get(endpoint(services, {.log_message = "Error preparing conference:"},
                    conference));
}

}  // namespace tavrel::api
