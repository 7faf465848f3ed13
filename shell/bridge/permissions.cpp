/*
 * Decides whether a command from page code may run, by checking the calling window, where its
 * content comes from and a fixed list of granted commands. The check returns a verdict, which
 * refusal_message turns into the text for the caller. The list is constant data compiled into the
 * program, so no grant can be added or withdrawn while it runs. A separate helper tests whether a
 * URL belongs to a given origin.
 */
#include "bridge/permissions.hpp"

#include <algorithm>
#include <array>

namespace tavrel::shell {

namespace {

// The length is written out and must match the entries. Too many will not compile, but too few
// would leave empty entries at the end, which size() counts and grants() matches against empty
// names. A grant does not register a command: "set_as_help_menu" is listed although the menu
// family has no handler for it.
constexpr std::array<CommandName, 88> kGranted{{
    {"app", "version"},
    {"app", "name"},
    {"app", "framework_version"},
    {"app", "identifier"},
    {"app", "bundle_type"},
    {"app", "register_listener"},
    {"app", "remove_listener"},
    {"event", "emit"},
    {"event", "emit_to"},
    {"event", "listen"},
    {"event", "unlisten"},
    {"image", "from_bytes"},
    {"image", "from_path"},
    {"image", "new"},
    {"image", "rgba"},
    {"image", "size"},
    {"menu", "append"},
    {"menu", "create_default"},
    {"menu", "get"},
    {"menu", "insert"},
    {"menu", "is_checked"},
    {"menu", "is_enabled"},
    {"menu", "items"},
    {"menu", "new"},
    {"menu", "popup"},
    {"menu", "prepend"},
    {"menu", "remove"},
    {"menu", "remove_at"},
    {"menu", "set_accelerator"},
    {"menu", "set_as_app_menu"},
    {"menu", "set_as_help_menu"},
    {"menu", "set_as_window_menu"},
    {"menu", "set_as_windows_menu"},
    {"menu", "set_checked"},
    {"menu", "set_enabled"},
    {"menu", "set_icon"},
    {"menu", "set_text"},
    {"menu", "text"},
    {"path", "basename"},
    {"path", "dirname"},
    {"path", "extname"},
    {"path", "is_absolute"},
    {"path", "join"},
    {"path", "normalize"},
    {"path", "resolve"},
    {"path", "resolve_directory"},
    {"resources", "close"},
    {"tray", "get_by_id"},
    {"tray", "new"},
    {"tray", "remove_by_id"},
    {"tray", "set_icon"},
    {"tray", "set_icon_as_template"},
    {"tray", "set_menu"},
    {"tray", "set_show_menu_on_left_click"},
    {"tray", "set_temp_dir_path"},
    {"tray", "set_title"},
    {"tray", "set_tooltip"},
    {"tray", "set_visible"},
    {"webview", "get_all_webviews"},
    {"webview", "internal_toggle_devtools"},
    {"webview", "webview_position"},
    {"webview", "webview_size"},
    {"window", "available_monitors"},
    {"window", "current_monitor"},
    {"window", "cursor_position"},
    {"window", "get_all_windows"},
    {"window", "inner_position"},
    {"window", "inner_size"},
    {"window", "internal_toggle_maximize"},
    {"window", "is_always_on_top"},
    {"window", "is_closable"},
    {"window", "is_decorated"},
    {"window", "is_enabled"},
    {"window", "is_focused"},
    {"window", "is_fullscreen"},
    {"window", "is_maximizable"},
    {"window", "is_maximized"},
    {"window", "is_minimizable"},
    {"window", "is_minimized"},
    {"window", "is_resizable"},
    {"window", "is_visible"},
    {"window", "monitor_from_point"},
    {"window", "outer_position"},
    {"window", "outer_size"},
    {"window", "primary_monitor"},
    {"window", "scale_factor"},
    {"window", "theme"},
    {"window", "title"},
}};

}  // namespace

const PermissionSet& PermissionSet::granted_to_main() {
  // Built on first use and shared by all callers; C++ makes this initialization happen once even
  // with several threads.
  static const PermissionSet set;
  return set;
}

bool PermissionSet::grants(std::string_view family, std::string_view name) const {
  // Family and name must both match exactly, with no wildcards or prefixes: granting
  // "menu.set_icon" says nothing about "tray.set_icon".
  return std::any_of(kGranted.begin(), kGranted.end(),
                     [&](const CommandName& c) { return c.family == family && c.name == name; });
}

std::size_t PermissionSet::size() const {
  return kGranted.size();
}

PermissionSet::Verdict PermissionSet::check(std::string_view window_label, bool local_content,
                                            std::string_view family, std::string_view name) const {
  // The order decides which reason is reported: a wrong window is named first, then remote
  // content, and only a call that passes both learns whether the command is granted.
  if (window_label != kMainWindowLabel) return Verdict::wrong_window;
  if (!local_content) return Verdict::remote_content;
  if (!grants(family, name)) return Verdict::not_granted;
  return Verdict::allowed;
}

std::string refusal_message(PermissionSet::Verdict verdict, std::string_view family, std::string_view name) {
  const std::string command = std::string(family) + "." + std::string(name);
  switch (verdict) {
    case PermissionSet::Verdict::wrong_window:
      return "command " + command + " is not allowed: commands are only accepted from window \"main\"";
    case PermissionSet::Verdict::remote_content:
      return "command " + command + " is not allowed: commands are only accepted from the app's own pages";
    case PermissionSet::Verdict::not_granted:
      return "command " + command + " is not allowed";
    case PermissionSet::Verdict::allowed:
      // An allowed verdict has no refusal text, so it falls through to the empty string below.
      break;
  }
  return {};
}

bool is_same_origin(std::string_view url, std::string_view origin) {
  // A plain, case-sensitive prefix comparison, so the origin must be given without a trailing
  // slash.
  if (url.size() < origin.size() || url.substr(0, origin.size()) != origin) return false;
  if (url.size() == origin.size()) return true;
  // A matching prefix is not enough: a host that merely begins with the same letters, or a port
  // after the host, continues with another character and is refused. Only a path, query or
  // fragment may follow.
  const char next = url[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

}  // namespace tavrel::shell
