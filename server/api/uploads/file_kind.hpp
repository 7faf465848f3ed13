#pragma once
// What an uploaded file is, judged from its first bytes only (never from its name or the type the
// client claims): PDF, the common image and video formats, or plain UTF-8 text.
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::api {

struct FileKind {
  std::string media_type;     // e.g. "application/pdf"
  std::string material_type;  // the material type it makes: "pdf", "image", "video" or "text"
  std::string extension;      // for the stored name, e.g. ".pdf"
};

// The kind of the content; nullopt for anything else (HTML is text only as an attachment, see
// upload_routes; executables, archives and unknown binaries are refused).
std::optional<FileKind> sniff_file_kind(std::string_view content);

// Whether a browser may show the kind in the page (images, video, PDF) rather than download it.
bool shown_inline(const std::string& media_type);

}  // namespace tavrel::api
