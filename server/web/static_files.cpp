#include "web/static_files.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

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

class FolderSource : public AssetSource {
 public:
  explicit FolderSource(const std::string& root) {
    std::error_code ec;
    root_ = fs::weakly_canonical(fs::absolute(root), ec);
  }

  std::optional<Asset> find(std::string_view path) const override {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string_view::npos ||
        path.find('\\') != std::string_view::npos) {
      return std::nullopt;
    }
    for (auto part : fs::path(std::string(path.substr(1)))) {
      if (part == ".." || part == ".") return std::nullopt;
    }
    std::error_code ec;
    fs::path file = fs::weakly_canonical(root_ / std::string(path.substr(1)), ec);
    if (ec || !within_root(file) || !fs::is_regular_file(file, ec)) return std::nullopt;
    auto body = read_file(file);
    if (!body) return std::nullopt;
    Asset asset{std::move(*body), std::nullopt, std::nullopt, content_type_for(path)};
    asset.brotli = read_sibling(file, ".br");
    asset.gzip = read_sibling(file, ".gz");
    return asset;
  }

 private:
  // The canonical path (symbolic links resolved) must stay under the root.
  bool within_root(const fs::path& file) const {
    auto rel = file.lexically_relative(root_);
    return !rel.empty() && *rel.begin() != "..";
  }

  std::optional<std::string> read_sibling(const fs::path& file, const char* ext) const {
    fs::path sibling = file;
    sibling += ext;
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(sibling, ec);
    if (ec || !within_root(canonical) || !fs::is_regular_file(canonical, ec)) return std::nullopt;
    return read_file(canonical);
  }

  fs::path root_;
};

bool accepts(const http::RequestContext& ctx, std::string_view coding) {
  std::string header = ctx.header("accept-encoding");
  std::size_t pos = 0;
  while ((pos = header.find(coding, pos)) != std::string::npos) {
    // A "q=0" right after the coding refuses it.
    auto end = header.find(',', pos);
    std::string part = header.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (part.find("q=0") == std::string::npos || part.find("q=0.") != std::string::npos) return true;
    pos += coding.size();
  }
  return false;
}

http::Response asset_response(const http::RequestContext& ctx, const Asset& asset, unsigned status,
                              std::string_view cache_control) {
  http::Response res{static_cast<http::Status>(status), 11};
  res.set(http::Field::content_type, asset.content_type);
  res.set(http::Field::cache_control, cache_control);
  res.set(http::Field::vary, "Accept-Encoding");
  if (asset.brotli && accepts(ctx, "br")) {
    res.set(http::Field::content_encoding, "br");
    res.body() = *asset.brotli;
  } else if (asset.gzip && accepts(ctx, "gzip")) {
    res.set(http::Field::content_encoding, "gzip");
    res.body() = *asset.gzip;
  } else {
    res.body() = asset.body;
  }
  res.prepare_payload();
  return res;
}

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
  for (auto& [ext, type] : types) {
    if (ends_with(path, ext)) return std::string(type);
  }
  return "application/octet-stream";
}

bool is_page_path(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  static const std::string_view exact[] = {
      "/landing",
      "/login",
      "/register",
      "/dashboard",
      "/dashboard/student",
      "/dashboard/teacher",
      "/dashboard/linked-student",
      "/parent-portal",
      "/admin",
      "/admin/users",
      "/admin/settings",
      "/ai-chat",
      "/video",
  };
  for (auto p : exact) {
    if (path == p) return true;
  }
  auto under = [&](std::string_view prefix) {
    return path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix &&
           path.find('/', prefix.size()) == std::string_view::npos;
  };
  // Course pages below the student dashboard, and one meeting room per id.
  if (path.rfind("/dashboard/student/courses/", 0) == 0 && path.size() > 27) return true;
  return under("/video/meeting/");
}

http::Response StaticFiles::serve(const http::RequestContext& ctx) const {
  std::string path = http::percent_decode(ctx.path(), false);
  std::string raw = ctx.path();
  std::transform(raw.begin(), raw.end(), raw.begin(), ::tolower);
  // Encoded slashes never name a file.
  const bool encoded_separator = raw.find("%2f") != std::string::npos || raw.find("%5c") != std::string::npos;
  if (path == "/") return http::redirect_response("/landing", 307);
  // Real files: hashed build assets are immutable, everything else is revalidated.
  if (!encoded_separator && path != "/index.html" && path.find('.') != std::string::npos) {
    if (auto asset = source_->find(path)) {
      bool hashed = path.rfind("/assets/", 0) == 0;
      return asset_response(ctx, *asset, 200, hashed ? "public, max-age=31536000, immutable" : "no-cache");
    }
  }
  auto index = source_->find("/index.html");
  if (!index) return http::error_response(404, "Not found");
  return asset_response(ctx, *index, is_page_path(path) ? 200 : 404, "no-cache");
}

}  // namespace tavrel::web
