#pragma once
// Settings of uploaded material files, read from the environment once, at the server's start:
// UPLOAD_DIR (their folder, outside the web root; several servers may share it as a mounted volume),
// MAX_UPLOAD_BYTES (the largest multipart body), UPLOAD_QUOTA_BYTES (what one uploader may keep) and
// MAX_UPLOADS_PER_ADDRESS (uploads one client address may send at the same time).
#include <cstddef>
#include <string>

namespace tavrel {

struct UploadSettings {
  std::string folder = "data/uploads";
  std::size_t max_bytes = 20 * 1024 * 1024;
  std::size_t quota_bytes = 500ull * 1024 * 1024;
  std::size_t uploads_per_address = 8;

  // Throws std::invalid_argument on a malformed value.
  static UploadSettings from_env();
  // The settings of this process, read at the first call.
  static const UploadSettings& current();
};

}  // namespace tavrel
