#pragma once
// Which multipart bodies the server reads beyond the ordinary body limit: only a signed-in caller's, to
// a route that takes files, up to the upload limit, and no more of them at once from one client
// address than the uploads-per-address setting (beyond: 429). Decided from the header alone, so an
// anonymous sender's body is refused before any of it is read; an admitted body is read to disk.
#include <cstddef>
#include <filesystem>
#include <memory>

#include "core/http_server.hpp"
#include "core/router.hpp"

namespace tavrel {

namespace auth {
class SessionService;
}

class UploadAdmission {
 public:
  // Admitted bodies are read into unnamed files in `spool_folder` (the upload folder).
  UploadAdmission(auth::SessionService& sessions, const http::Router& router, std::size_t max_bytes,
                  std::size_t uploads_per_address, std::filesystem::path spool_folder);

  http::BodyAdmission admit(http::RequestContext& ctx) const;

 private:
  struct Slots;
  auth::SessionService& sessions_;
  const http::Router& router_;
  std::size_t max_bytes_;
  std::filesystem::path spool_folder_;
  std::shared_ptr<Slots> slots_;
};

}  // namespace tavrel
