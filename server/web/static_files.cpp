/*
 * Turns a request path into an answer from the web client's files. StaticFiles::answer chooses
 * between the redirect, a real file and the app's HTML, and gets the bytes from file(), which
 * keeps what it has read in held_ under mutex_ and compares the source's revision before reading
 * again. With may_read false the same steps run on memory alone and give nullopt where the disk
 * would be needed, so a caller can try serve_from_memory first and fall back to serve.
 * FolderSource is the disk side: it resolves a path inside its root before opening the file.
 */
#include "web/static_files.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/responses.hpp"

namespace tavrel::web {

namespace fs = std::filesystem;

namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Both find and revision start with resolve, so a path that one refuses is refused by the other
// too.
class FolderSource : public AssetSource {
 public:
  explicit FolderSource(const std::string& root) {
    std::error_code ec;
    // The root is made canonical once, because within_root compares it with canonical file paths.
    // With a symbolic link left in the root, its own files would seem to lie outside it.
    root_ = fs::weakly_canonical(fs::absolute(root), ec);
  }

  std::optional<Asset> find(std::string_view path) const override {
    auto file = resolve(path);
    if (!file) return std::nullopt;
    auto body = read_file(*file);
    if (!body) return std::nullopt;
    // The type comes from the requested path, so the .br and .gz variants keep the type of the
    // plain file.
    Asset asset{std::move(*body), std::nullopt, std::nullopt, content_type_for(path)};
    asset.brotli = read_sibling(*file, ".br");
    asset.gzip = read_sibling(*file, ".gz");
    return asset;
  }

  // Joins modification time and size as "time:size", so a change in either gives a new revision.
  // An empty string means that no file was found.
  std::string revision(std::string_view path) const override {
    auto file = resolve(path);
    std::error_code ec;
    if (!file) return {};
    const auto time = fs::last_write_time(*file, ec).time_since_epoch().count();
    const auto size = fs::file_size(*file, ec);
    return std::to_string(time) + ":" + std::to_string(size);
  }

 private:
  // The file a path names, when it is a regular file under the root.
  std::optional<fs::path> resolve(std::string_view path) const {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string_view::npos ||
        path.find('\\') != std::string_view::npos) {
      return std::nullopt;
    }
    // Refuses dot segments by name before the disk is asked: "/assets/../x" stops at "..", even
    // where the result would still be under the root.
    for (auto part : fs::path(std::string(path.substr(1)))) {
      if (part == ".." || part == ".") return std::nullopt;
    }
    std::error_code ec;
    // Resolving symbolic links first makes the check below judge the file that would really be
    // opened.
    fs::path file = fs::weakly_canonical(root_ / std::string(path.substr(1)), ec);
    if (ec || !within_root(file) || !fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
  }

  // The canonical path (symbolic links resolved) must stay under the root.
  bool within_root(const fs::path& file) const {
    // With the root /srv/dist, /srv/secret.txt becomes "../secret.txt" and fails, while
    // /srv/dist/a.js becomes "a.js" and passes. The root itself gives "." and is turned down
    // later, as it is no regular file.
    auto rel = file.lexically_relative(root_);
    return !rel.empty() && *rel.begin() != "..";
  }

  std::optional<std::string> read_sibling(const fs::path& file, const char* ext) const {
    fs::path sibling = file;
    sibling += ext;
    std::error_code ec;
    // A variant may be a symbolic link of its own, so it passes the same root check as the main
    // file. A failed check only means the variant is not offered.
    fs::path canonical = fs::weakly_canonical(sibling, ec);
    if (ec || !within_root(canonical) || !fs::is_regular_file(canonical, ec)) return std::nullopt;
    return read_file(canonical);
  }

  fs::path root_;
};

}  // namespace

std::shared_ptr<AssetSource> folder_source(const std::string& root) {
  return std::make_shared<FolderSource>(root);
}

std::string content_type_for(std::string_view path) {
  static const std::pair<std::string_view, std::string_view> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".map", "application/json"},
      {".wav", "audio/wav"},
      {".mp3", "audio/mpeg"},
      {".ogg", "audio/ogg"},
      {".wasm", "application/wasm"},
  };
  // Compares the end of the path, case included: "/app.js.map" matches ".map" and not ".js".
  for (auto& [ext, type] : types) {
    if (ends_with(path, ext)) return std::string(type);
  }
  return "application/octet-stream";
}

// Trailing slashes are dropped first, so "/admin/users/" counts as "/admin/users", while "/"
// itself is kept and is no page.
bool is_page_path(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // Exactly the pages of the client's route table (web/app/app.tsx); anything else is its not-found page.
  static const std::string_view pages[] = {
      "/landing",           "/login",         "/register", "/dashboard",    "/dashboard/student",
      "/dashboard/teacher", "/parent-portal", "/admin",    "/admin/users",  "/admin/settings",
      "/parent/observer",       "/dashboard/linked-student",
      "/ai-chat",
  };
  for (auto p : pages) {
    if (path == p) return true;
  }
  // The video hub and a meeting room: /video, /video/meeting/{meetingId}.
  if (path == "/video") return true;
  if (constexpr std::string_view meeting = "/video/meeting/"; path.starts_with(meeting)) {
    // Takes exactly one non-empty segment: "/video/meeting/abc" is a page, "/video/meeting/abc/x"
    // is not.
    const auto id = path.substr(meeting.size());
    return !id.empty() && id.find('/') == std::string_view::npos;
  }
  // A course's pages: /dashboard/student/courses/{id}[/materials[/{materialId}]].
  constexpr std::string_view courses = "/dashboard/student/courses/";
  if (!path.starts_with(courses)) return false;
  // Splits what follows the prefix: "c1/materials/m2" gives three parts and passes, "c1/other"
  // fails on its second part, and "/materials" (from a doubled slash) fails because its first part
  // is empty.
  std::vector<std::string_view> rest;
  for (auto tail = path.substr(courses.size()); !tail.empty();) {
    const auto slash = tail.find('/');
    rest.push_back(tail.substr(0, slash));
    tail = slash == std::string_view::npos ? std::string_view{} : tail.substr(slash + 1);
  }
  const auto filled = std::all_of(rest.begin(), rest.end(), [](std::string_view part) { return !part.empty(); });
  return filled && !rest.empty() && rest.size() <= 3 && (rest.size() == 1 || rest[1] == "materials");
}

bool is_html_document(const http::Response& res) {
  return res[http::Field::content_type].starts_with("text/html");
}

http::Response StaticFiles::serve(const http::RequestContext& ctx) const {
  // The dereference relies on answer() giving nullopt only when may_read is false; a new return
  // there must keep to that.
  return *answer(ctx, true);
}

std::optional<http::Response> StaticFiles::serve_from_memory(const http::RequestContext& ctx) const {
  return answer(ctx, false);
}

std::optional<http::Response> StaticFiles::answer(const http::RequestContext& ctx, bool may_read) const {
  std::string path = http::percent_decode(ctx.path(), false);
  std::string raw = ctx.path();
  // Lowercased so that one search finds both "%2F" and "%2f". The raw path is needed because
  // decoding has already turned these into plain separators in `path`.
  std::transform(raw.begin(), raw.end(), raw.begin(), ::tolower);
  // Encoded slashes never name a file.
  const bool encoded_separator = raw.find("%2f") != std::string::npos || raw.find("%5c") != std::string::npos;
  if (path == "/") return http::redirect_response("/landing", 307);
  // Real files: hashed build assets are immutable, everything else is revalidated.
  if (!encoded_separator && path != "/index.html" && path.find('.') != std::string::npos) {
    if (auto body = file(path, may_read)) {
      // Long caching relies on a changed asset getting a new name; files outside /assets/ keep
      // their names and must be revalidated.
      bool hashed = path.rfind("/assets/", 0) == 0;
      auto res = http::represent(ctx, *body);
      res.set(http::Field::cache_control, hashed ? "public, max-age=31536000, immutable" : "no-cache");
      return res;
    }
    // Not held: it may exist on disk, which only a worker may look at.
    if (!may_read) return std::nullopt;
  }
  // Reached by pages, by names with a dot that match no file, and by "/index.html" itself, which
  // is not a page path and so answers 404 with the app's HTML.
  auto index = file("/index.html", may_read);
  if (!index) {
    if (!may_read) return std::nullopt;
    return http::error_response(404, "Not found");
  }
  auto res = http::represent(ctx, *index, is_page_path(path) ? 200 : 404);
  res.set(http::Field::cache_control, "no-cache");
  return res;
}

// Goes through three stages: a recent entry is returned as it is, an older one is kept if its
// revision still matches, and otherwise the file is read. The mutex is released during disk
// access, so a slow read does not hold up requests for held files.
std::shared_ptr<const http::Representation> StaticFiles::file(const std::string& path, bool may_read) const {
  const auto now = std::chrono::steady_clock::now();
  std::string known_revision;
  {
    std::lock_guard lock(mutex_);
    auto it = held_.find(path);
    if (it != held_.end()) {
      if (now - it->second.checked < recheck_after_) return it->second.body;
      known_revision = it->second.revision;
    }
  }
  if (!may_read) return nullptr;
  // The revision is taken before the contents. If the file changes in between, the entry carries
  // the older revision and the next check reads it again.
  std::string revision = source_->revision(path);
  // The map is searched again because another thread may have changed it since the first lock. An
  // empty revision also comes here, so sources that keep the default have their entry renewed
  // without another read.
  if (!known_revision.empty() || revision.empty()) {
    std::lock_guard lock(mutex_);
    auto it = held_.find(path);
    if (it != held_.end() && it->second.revision == revision) {
      it->second.checked = now;
      return it->second.body;
    }
  }
  auto asset = source_->find(path);
  if (!asset) {
    std::lock_guard lock(mutex_);
    // Drops the entry of a file that has gone, so memory stops answering for it.
    held_.erase(path);
    return nullptr;
  }
  auto body = std::make_shared<http::Representation>();
  body->content_type = asset->content_type;
  // The tag must be computed before the next line moves the body away.
  body->etag = http::strong_etag(asset->body);
  body->identity = std::move(asset->body);
  if (asset->brotli) body->brotli = std::move(*asset->brotli);
  if (asset->gzip) body->gzip = std::move(*asset->gzip);
  std::lock_guard lock(mutex_);
  // Two threads may have read the same file at once; the later one replaces the entry, and answers
  // still using the earlier body keep it alive through their shared pointer.
  held_[path] = Held{body, std::move(revision), now};
  return body;
}

}  // namespace tavrel::web
