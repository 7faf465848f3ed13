/*
 * Judges uploaded bytes by comparing their start with known signatures, and falls back to a scan
 * of the whole content for plain text. The media type found here is also what shown_inline later
 * uses to choose between display and download, so a new kind has to suit both functions.
 */
#include "api/uploads/file_kind.hpp"

#include "api/common/text_checks.hpp"

namespace tavrel::api {

namespace {

// substr cuts at the end of the content, so content shorter than the signature simply compares
// unequal.
bool starts_with(std::string_view content, std::string_view magic) {
  return content.substr(0, magic.size()) == magic;
}

// Plain text: valid UTF-8 without NUL or other control characters than tab, line feed, form feed
// and carriage return.
bool is_plain_text(std::string_view content) {
  if (!is_valid_utf8(content)) return false;
  // The bytes are read as unsigned: with a signed char, the bytes of "č" would be negative and be
  // taken for control characters.
  for (unsigned char c : content) {
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
    if (c == 0x7f) return false;
  }
  return true;
}

}  // namespace

std::optional<FileKind> sniff_file_kind(std::string_view content) {
  if (content.empty()) return std::nullopt;
  if (starts_with(content, "%PDF-")) return FileKind{"application/pdf", "pdf", ".pdf"};
  if (starts_with(content, "\x89PNG\r\n\x1a\n")) return FileKind{"image/png", "image", ".png"};
  if (starts_with(content, "\xff\xd8\xff")) return FileKind{"image/jpeg", "image", ".jpg"};
  if (starts_with(content, "GIF87a") || starts_with(content, "GIF89a")) return FileKind{"image/gif", "image", ".gif"};
  if (starts_with(content, "RIFF") && content.substr(8, 4) == "WEBP") return FileKind{"image/webp", "image", ".webp"};
  if (content.substr(4, 4) == "ftyp") return FileKind{"video/mp4", "video", ".mp4"};
  if (starts_with(content, "\x1a\x45\xdf\xa3")) return FileKind{"video/webm", "video", ".webm"};
  if (starts_with(content, "OggS")) return FileKind{"video/ogg", "video", ".ogv"};
  // Text comes last because a PDF or GIF signature is itself plain ASCII, and a file made only of
  // such characters would otherwise be called text.
  if (is_plain_text(content)) return FileKind{"text/plain; charset=utf-8", "text", ".txt"};
  return std::nullopt;
}

// rfind with position 0 matches only at the start, so this is a prefix test. "text/plain;
// charset=utf-8" matches none of the three and is downloaded.
bool shown_inline(const std::string& media_type) {
  return media_type == "application/pdf" || media_type.rfind("image/", 0) == 0 || media_type.rfind("video/", 0) == 0;
}

}  // namespace tavrel::api
