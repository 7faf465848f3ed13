/*
 * Serves focus music in two steps: a POST names a music type and gets back a track address, and a
 * GET on that address returns the WAV. Both handlers require a session and check the name with
 * is_music_type. Only names that pass reach track_body, which keeps one prepared response body per
 * type for the life of the process, so its map cannot grow beyond the known types.
 */
#include "api/focus/music_routes.hpp"

#include <cstdint>
#include <map>
#include <mutex>

#include "api/common/endpoint.hpp"
#include "api/common/refusal.hpp"
#include "api/common/json_body.hpp"
#include "api/common/text_checks.hpp"
#include "api/common/session_guard.hpp"
#include "api/focus/music_loops.hpp"
#include "core/representation.hpp"

namespace tavrel::api {

namespace {

constexpr std::string_view kTrackSuffix = ".wav";

// Each loop is made once and kept with its ETag, so a player asking again gets 304.
const http::Representation& track_body(std::string_view type) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const http::Representation>, std::less<>> made;
  std::lock_guard lock(mutex);
  // The transparent comparator lets a string_view be looked up without building a string.
  auto it = made.find(type);
  if (it == made.end()) {
    // WAV samples hardly compress: no coded forms.
    auto body = http::Representation::make("audio/wav", music_loop_wav(type), SIZE_MAX);
    // Inserted only after the body is complete, so a failure while making it leaves no entry and
    // the next request starts afresh.
    it = made.emplace(std::string(type), std::move(body)).first;
  }
  return *it->second;
}

http::Response music_track_address(Services& services, http::RequestContext& ctx) {
  require_session(services, ctx);
  // A local copy of the object; the pointers taken from it below are valid as long as it lives.
  const auto body = JsonBody::parse_strict(ctx).object();
  const auto* type = body.if_contains("type");
  if (!type || !type->is_string() || !is_music_type(type->get_string())) {
    refuse_invalid("type must be one of lofi, classical, ambient, nature, electronic");
  }
  // heartRate and duration only shape a future adaptive player; they are checked, not used.
  if (const auto* rate = body.if_contains("heartRate"); rate && !rate->is_null() && !rate->is_number()) {
    refuse_invalid("heartRate must be a number");
  }
  if (const auto* duration = body.if_contains("duration"); duration && !duration->is_null() && !duration->is_number()) {
    refuse_invalid("duration must be a number");
  }
  const std::string name(type->get_string());
  // For lofi the address is /api/focus/music/tracks/lofi.wav, the form music_track takes apart
  // again.
  return http::json_response(
      200, boost::json::object{{"musicUrl", "/api/focus/music/tracks/" + name + std::string(kTrackSuffix)}, {"type", name}});
}

http::Response music_track(Services& services, http::RequestContext& ctx) {
  require_session(services, ctx);
  std::string_view track = ctx.param("track");
  // The suffix is required before it is cut off: nature.wav becomes nature, while a bare nature is
  // a 404, as is .wav alone, whose empty name is no music type.
  if (!track.ends_with(kTrackSuffix)) refuse(404, "Track not found");
  track.remove_suffix(kTrackSuffix.size());
  if (!is_music_type(track)) refuse(404, "Track not found");
  auto res = http::represent(ctx, track_body(track));
  // The track needs a session, so only the user's own player may cache it, for 86400 seconds,
  // which is one day.
  res.set(boost::beast::http::field::cache_control, "private, max-age=86400");
  return res;
}

}  // namespace

void register_focus_music(http::Router& router, Services& services) {
  router.route("/api/focus/music")
      .post(endpoint(services, {.log_message = "Error choosing focus music:"}, music_track_address));
  router.route("/api/focus/music/tracks/{track}")
      .get(endpoint(services, {.log_message = "Error serving focus music:"}, music_track));
}

}  // namespace tavrel::api
