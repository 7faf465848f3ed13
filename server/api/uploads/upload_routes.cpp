/*
 * Serves one stored upload to a signed-in user. The request passes through the session check, the
 * lookup of the file record, the access check and the reading of the content, and a failure at one
 * step ends it with a refusal. The headers then depend on the recorded media type: shown_inline
 * decides both the disposition and whether the framing rules are added.
 */
#include "api/uploads/upload_routes.hpp"

#include <cctype>

#include "api/common/endpoint.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "api/courses/course_access.hpp"
#include "api/uploads/file_kind.hpp"
#include "api/uploads/file_store.hpp"
#include "core/upload_settings.hpp"
#include "model/teaching.hpp"

namespace tavrel::api {

namespace {

// Tests go from the cheapest to those that need lookups. A file without a material, or whose
// material or course is gone, is left to its uploader, the material's own teacher and student
// where the material still exists, and administrators.
bool may_read(Services& services, const auth::Session& session, const model::StoredFile& file) {
  const std::string& uid = session.user.id;
  if (file.ownerId == uid) return true;
  if (file.materialId) {
    if (auto material = services.store.material().find(*file.materialId)) {
      if (material->teacherId == uid || material->studentId == uid) return true;
      if (material->courseId) {
        auto course = services.store.course().find(*material->courseId);
        if (course && (course->teacherId == uid || is_enrolled(services.store, course->id, uid))) return true;
      }
    }
  }
  return services.sessions.is_admin_now(session);
}

// A filename parameter for Content-Disposition: ASCII fallback plus the UTF-8 name percent-encoded.
std::string disposition(const model::StoredFile& file) {
  std::string ascii, encoded;
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : file.fileName) {
    // A quote or backslash would end or escape the quoted value, and a line break would end the
    // header, so each becomes an underscore.
    ascii += (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != ';') ? static_cast<char>(c) : '_';
    const bool plain = std::isalnum(c) || c == '.' || c == '-' || c == '_';
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      // The high four bits give the first digit and the low four the second: 0xC4 is written as
      // C4.
      encoded += hex[c >> 4];
      encoded += hex[c & 15];
    }
  }
  return std::string(shown_inline(file.mediaType) ? "inline" : "attachment") + "; filename=\"" + ascii +
         "\"; filename*=UTF-8''" + encoded;
}

http::Response serve_upload(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto& id = ctx.param("id");
  std::optional<model::StoredFile> file;
  // An id of the wrong form skips the database and gets the same 404 as an unknown one.
  if (looks_like_id(id)) file = model::storedFiles(services.store.database()).find(id);
  if (!file) refuse(404, "File not found");
  // The record is dereferenced here, so this relies on refuse() above not returning.
  if (!may_read(services, session, *file)) refuse(403, "Forbidden");
  auto content = FileStore(UploadSettings::current().folder).read(file->storageName);
  // The record can outlive its file on disk; that also answers 404.
  if (!content) refuse(404, "File not found");
  auto res = http::text_response(200, std::move(*content), file->mediaType);
  res.set(http::Field::content_disposition, disposition(*file));
  // Keeps the browser to the media type judged at upload instead of guessing its own from the
  // content.
  res.set("X-Content-Type-Options", "nosniff");
  if (shown_inline(file->mediaType)) {
    // Shown from this site's origin: in a sandbox (a unique origin, no script of ours), and framed only by
    // the site's own pages (the material viewer); every other kind is a download.
    res.set("Content-Security-Policy", "sandbox; frame-ancestors 'self'");
    // For browsers that don't know frame-ancestors; those that do go by the policy above.
    res.set("X-Frame-Options", "SAMEORIGIN");
  }
  // Access is decided anew on each request, so no copy may stay in a cache where it could be shown
  // after access has ended.
  res.set(http::Field::cache_control, "private, no-store");
  return res;
}

}  // namespace

void register_uploads(http::Router& router, Services& services) {
  UploadSettings::current();  // read now, so a malformed setting stops the start
  router.route("/api/uploads/{id}")
      .get(endpoint(services, {.log_message = "Error serving upload:"}, serve_upload));
}

}  // namespace tavrel::api
