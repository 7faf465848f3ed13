// The path family: string helpers over POSIX paths and the user's standard folders.
#include <glib.h>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "bridge/core_commands.hpp"

namespace tavrel::shell {

namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// Stops at one character so the root survives: "a//" becomes "a", while "///" becomes "/".
std::string strip_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Works on the text alone, without touching the disk or following links. Normalizing "a/b/.."
// leaves "a/", which is why the trailing slash is stripped afterwards; an empty path becomes ".".
std::string normalized(const fs::path& path) {
  if (path.empty()) return ".";
  std::string text = strip_trailing_slashes(path.lexically_normal().generic_string());
  return text.empty() ? "." : text;
}

// Trailing slashes are ignored, so "/a/b/" gives "b". The root has no name and gives an empty
// string.
std::string base_name(const std::string& path) {
  const std::string trimmed = strip_trailing_slashes(path);
  if (trimmed == "/") return "";
  const auto slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// One entry that is not a string fails the whole list; nothing is skipped or converted.
std::vector<std::string> path_list(const json::object& args) {
  std::vector<std::string> parts;
  for (const auto& part : array_arg(args, "paths")) {
    if (!part.is_string()) throw CommandError("argument paths must be a list of strings");
    parts.emplace_back(part.get_string());
  }
  return parts;
}

fs::path user_dir(GUserDirectory which) {
  // GLib returns null for a special folder that is not configured, and building a path from null
  // is undefined, so it becomes an error first.
  const char* dir = g_get_user_special_dir(which);
  if (!dir) throw CommandError("this folder is not set up for the user");
  return dir;
}

// Maps the exact, case-sensitive folder names page code uses to paths; it creates nothing and does
// not check that the folder exists. The config and cache folders of the app are named after the
// product, while its data and log folders come from the data_dir in the facts.
fs::path standard_directory(const std::string& name, const AppFacts& facts) {
  const fs::path home = g_get_home_dir();
  const std::string& app = facts.config.product_name;
  if (name == "Home") return home;
  if (name == "Audio") return user_dir(G_USER_DIRECTORY_MUSIC);
  if (name == "Desktop") return user_dir(G_USER_DIRECTORY_DESKTOP);
  if (name == "Document") return user_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (name == "Download") return user_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (name == "Picture") return user_dir(G_USER_DIRECTORY_PICTURES);
  if (name == "Public") return user_dir(G_USER_DIRECTORY_PUBLIC_SHARE);
  if (name == "Template") return user_dir(G_USER_DIRECTORY_TEMPLATES);
  if (name == "Video") return user_dir(G_USER_DIRECTORY_VIDEOS);
  if (name == "Cache") return g_get_user_cache_dir();
  if (name == "Config") return g_get_user_config_dir();
  if (name == "Data" || name == "LocalData") return g_get_user_data_dir();
  if (name == "Runtime") return g_get_user_runtime_dir();
  if (name == "Font") return fs::path(g_get_user_data_dir()) / "fonts";
  if (name == "Temp") return g_get_tmp_dir();
  if (name == "AppData" || name == "AppLocalData") return facts.data_dir;
  if (name == "AppConfig") return fs::path(g_get_user_config_dir()) / app;
  if (name == "AppCache") return fs::path(g_get_user_cache_dir()) / app;
  if (name == "AppLog") return facts.data_dir / "logs";
  if (name == "Executable" || name == "Resource") {
    std::error_code ec;
    // On Linux this link points to the running binary, so both names give the folder that holds
    // it, whatever the working directory is.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw CommandError("the program's folder is unknown");
    return exe.parent_path();
  }
  throw CommandError("unknown directory: " + name);
}

}  // namespace

// The resolve_directory handler keeps a reference to the facts, so they must outlive the
// registered commands.
void register_path_commands(CommandRegistry& registry, const AppFacts& facts) {
  registry.add("path", "basename", [](const Caller&, const json::object& args) {
    std::string name = base_name(string_arg(args, "path"));
    if (const auto* ext = args.if_contains("ext"); ext && ext->is_string()) {
      const std::string_view suffix = ext->get_string();
      // The suffix goes only if something remains: with ext ".txt", "a.txt" gives "a", but a file
      // named ".txt" keeps its name.
      if (name.size() > suffix.size() && name.ends_with(suffix)) name.resize(name.size() - suffix.size());
    }
    return json::value(name);
  });
  registry.add("path", "dirname", [](const Caller&, const json::object& args) {
    const std::string trimmed = strip_trailing_slashes(string_arg(args, "path"));
    const auto slash = trimmed.rfind('/');
    // A bare name such as "a" lies in ".", and "/a" lies in "/", where cutting at the slash would
    // leave an empty string.
    if (slash == std::string::npos) return json::value(".");
    return json::value(slash == 0 ? "/" : trimmed.substr(0, slash));
  });
  registry.add("path", "extname", [](const Caller&, const json::object& args) {
    const std::string name = base_name(string_arg(args, "path"));
    const auto dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension, so ".profile" throws, as does "a." with
    // nothing after the dot. "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
      throw CommandError("the path has no extension");
    }
    return json::value(name.substr(dot + 1));
  });
  registry.add("path", "is_absolute", [](const Caller&, const json::object& args) {
    return json::value(string_arg(args, "path").starts_with('/'));
  });
  registry.add("path", "normalize", [](const Caller&, const json::object& args) {
    return json::value(normalized(string_arg(args, "path")));
  });
  registry.add("path", "join", [](const Caller&, const json::object& args) {
    fs::path joined;
    const auto parts = path_list(args);
    // Only the first part decides whether the result is absolute, because the loop strips the root
    // from each part: "/a", "..", "b" gives "/b". An empty list gives ".".
    if (!parts.empty() && parts.front().starts_with('/')) joined = "/";
    // Joining never restarts at a later absolute part: "a" + "/b" is "a/b".
    for (const auto& part : parts) joined /= fs::path(part).relative_path();
    return json::value(normalized(joined));
  });
  registry.add("path", "resolve", [](const Caller&, const json::object& args) {
    // Starts from the working directory, so the result is absolute; with no parts it is that
    // directory itself.
    fs::path resolved = fs::current_path();
    for (const auto& part : path_list(args)) resolved /= part;  // an absolute part starts over
    return json::value(normalized(resolved));
  });
  registry.add("path", "resolve_directory", [&facts](const Caller&, const json::object& args) {
    fs::path dir = standard_directory(string_arg(args, "directory"), facts);
    if (const auto* sub = args.if_contains("path"); sub && sub->is_string() && !sub->get_string().empty()) {
      // Taking the relative part matters: appending "/x" as it stands would replace the chosen
      // folder instead of extending it.
      dir /= fs::path(std::string(sub->get_string())).relative_path();
    }
    return json::value(normalized(dir));
  });
}

}  // namespace tavrel::shell
