#pragma once
// What page code may ask of the shell: the commands granted to window "main" when its content comes from
// the app itself (the in-process server on the loopback interface).
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrel::shell {

struct CommandName {
  std::string_view family;
  std::string_view name;
};

// The default command sets of the families path, event, window, webview, app, image, resources, menu and
// tray: 88 commands. Everything else is refused.
class PermissionSet {
 public:
  static const PermissionSet& granted_to_main();

  bool grants(std::string_view family, std::string_view name) const;
  std::size_t size() const;

  enum class Verdict { allowed, wrong_window, remote_content, not_granted };
  Verdict check(std::string_view window_label, bool local_content, std::string_view family,
                std::string_view name) const;
};

inline constexpr std::string_view kMainWindowLabel = "main";

// The page-facing text of a refusal, e.g. "command window.set_size is not allowed".
std::string refusal_message(PermissionSet::Verdict verdict, std::string_view family, std::string_view name);

// True when `url` is on `origin` ("http://127.0.0.1:3000"); user info, other ports and look-alike
// hosts ("http://127.0.0.1:3000.evil") do not count.
bool is_same_origin(std::string_view url, std::string_view origin);

}  // namespace tavrel::shell
