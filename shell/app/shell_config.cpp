/*
 * Supplies the built-in settings and the compile-time switch that decide how the window is set up
 * and which address it loads.
 */
#include "app/shell_config.hpp"

namespace tavrel::shell {

ShellConfig fixed_config() {
  return ShellConfig{
      .product_name = "tavrel",
      .version = "0.1.0",
      .identifier = "app.tavrel.desktop",
      .window = {.label = "main", .url = "index.html", .title = "tavrel", .width = 800.0, .height = 600.0},
      .development_url = "http://127.0.0.1:3000",
      .frontend_dist = "../web/dist",
      .bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                       "icons/icon.ico"},
      .content_security_policy = std::nullopt,
      .global_scripting_object = false,
  };
}

// With the macro defined, run_window starts no server and, unless a school is chosen, loads
// development_url.
bool is_development_build() {
#ifdef TAVREL_DESKTOP_DEVELOPMENT
  return true;
#else
  return false;
#endif
}

}  // namespace tavrel::shell
