#pragma once
// Serves the built web client: hashed assets with a long cache, pages as the app's HTML.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/request_context.hpp"

namespace tavrel::web {

// One file of the web client, with precompressed variants when they exist.
struct Asset {
  std::string body;
  std::optional<std::string> brotli;
  std::optional<std::string> gzip;
  std::string content_type;
};

// Where the client's files come from: a folder on disk, or the table built into the desktop program.
class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // `path` is a decoded absolute path such as "/assets/index-abc.js"; nullopt when there is no such file.
  virtual std::optional<Asset> find(std::string_view path) const = 0;
};

// Files under a folder. Paths are checked so that nothing outside the folder can be reached
// (no "..", no symbolic links leading out, no NUL or backslash).
std::shared_ptr<AssetSource> folder_source(const std::string& root);

std::string content_type_for(std::string_view path);

// True for the paths of the portal's pages, which answer the app's HTML with 200.
bool is_page_path(std::string_view path);

class StaticFiles {
 public:
  explicit StaticFiles(std::shared_ptr<AssetSource> source) : source_(std::move(source)) {}
  // Answers GET/HEAD for files and pages; "/" redirects to "/landing"; unknown paths get the app's
  // HTML with 404 so that the app shows its not-found page.
  http::Response serve(const http::RequestContext& ctx) const;

 private:
  std::shared_ptr<AssetSource> source_;
};

}  // namespace tavrel::web
