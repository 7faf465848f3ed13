#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/materials/video (the video materials the caller may read; ?type=live|recorded, ?meetingId=),
// POST /api/materials/video (a teacher publishes a recording or a live session), and
// GET /api/video/conference?room= (the conference host, and an admission token when the service wants one).
void register_video_materials(http::Router& router, Services& services);

}  // namespace tavrel::api
