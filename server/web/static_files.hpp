#pragma once
// Serves the built web client: hashed assets with a long cache, pages as the app's HTML.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>

#include "core/representation.hpp"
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
  // Changes whenever the file at `path` may have changed; sources that never change keep the default.
  virtual std::string revision(std::string_view /*path*/) const { return {}; }
};

// Files under a folder. Paths are checked so that nothing outside the folder can be reached
// (no "..", no symbolic links leading out, no NUL or backslash).
std::shared_ptr<AssetSource> folder_source(const std::string& root);

std::string content_type_for(std::string_view path);

// True for the paths of the portal's pages, which answer the app's HTML with 200.
bool is_page_path(std::string_view path);
// True for an answer that is an HTML document (a page, or the app's not-found page).
bool is_html_document(const http::Response& res);

// Files are held in memory once read, with a strong ETag (If-None-Match answers 304); a folder's file
// is looked at again at most once per `recheck_after` (a second) and read again when it changed.
class StaticFiles {
 public:
  explicit StaticFiles(std::shared_ptr<AssetSource> source,
                       std::chrono::milliseconds recheck_after = std::chrono::seconds(1))
      : source_(std::move(source)), recheck_after_(recheck_after) {}
  // Answers GET/HEAD for files and pages; "/" redirects to "/landing"; unknown paths get the app's
  // HTML with 404 so that the app shows its not-found page.
  http::Response serve(const http::RequestContext& ctx) const;
  // The same answer when it can be given from memory alone (no disk access); nullopt otherwise.
  std::optional<http::Response> serve_from_memory(const http::RequestContext& ctx) const;

 private:
  struct Held {
    std::shared_ptr<const http::Representation> body;
    std::string revision;
    std::chrono::steady_clock::time_point checked;
  };
  std::optional<http::Response> answer(const http::RequestContext& ctx, bool may_read) const;
  std::shared_ptr<const http::Representation> file(const std::string& path, bool may_read) const;

  std::shared_ptr<AssetSource> source_;
  std::chrono::milliseconds recheck_after_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<std::string, Held> held_;  // by decoded path; files that exist only
};

}  // namespace tavrel::web
