#pragma once
// The shell's fixed configuration, set when the program is built; nothing is read from files at start.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::shell {

struct WindowConfig {
  std::string label;
  std::string url;  // application-relative; "index.html" resolves to the portal's start page
  std::string title;
  double width;  // logical pixels
  double height;
};

struct ShellConfig {
  std::string product_name;  // also the package name reported to pages
  std::string version;
  std::string identifier;
  WindowConfig window;          // exactly one window, created at start
  std::string development_url;  // only development builds load it instead of the built-in client
  std::string frontend_dist;    // the web client's build output the asset table was made from
  std::array<std::string_view, 5> bundle_icons;
  std::optional<std::string> content_security_policy;  // none configured
  bool global_scripting_object;                        // off: pages behave as in a browser
};

ShellConfig fixed_config();

// True in development builds, which load development_url from a running development server.
bool is_development_build();

}  // namespace tavrel::shell
