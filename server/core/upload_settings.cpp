/*
 * Reads the upload limits from the environment over the struct's defaults, anew at each from_env
 * call but once per process through current.
 */
#include "core/upload_settings.hpp"

#include <cstdlib>
#include <stdexcept>

namespace tavrel {

namespace {

std::size_t upload_number(const char* name, std::size_t fallback, std::size_t min) {
  const char* value = std::getenv(name);
  if (!value || !*value) return fallback;
  const std::string text(value);
  // Only digits pass, so a sign, a space or a unit as in 20MB is refused. At most 15 digits keeps
  // the number below 10^15, which stoull can always hold.
  if (text.find_first_not_of("0123456789") != std::string::npos || text.size() > 15)
    throw std::invalid_argument(std::string(name) + " must be a whole number");
  const auto bytes = static_cast<std::size_t>(std::stoull(text));
  if (bytes < min) throw std::invalid_argument(std::string(name) + " is too small");
  return bytes;
}

}  // namespace

UploadSettings UploadSettings::from_env() {
  UploadSettings s;
  if (const char* folder = std::getenv("UPLOAD_DIR"); folder && *folder) s.folder = folder;
  s.max_bytes = upload_number("MAX_UPLOAD_BYTES", s.max_bytes, 1024);
  s.quota_bytes = upload_number("UPLOAD_QUOTA_BYTES", s.quota_bytes, 1024);
  s.uploads_per_address = upload_number("MAX_UPLOADS_PER_ADDRESS", s.uploads_per_address, 1);
  return s;
}

const UploadSettings& UploadSettings::current() {
  // Initialised by one thread even when several call at once. If from_env throws, nothing is kept
  // and the next call reads again.
  static const UploadSettings settings = from_env();
  return settings;
}

}  // namespace tavrel
