#pragma once
// The window and webview families: reading window, monitor and web-view state of window "main".
#include "bridge/command_registry.hpp"
#include "gui/main_window.hpp"

namespace tavrel::shell {

void register_window_commands(CommandRegistry& registry, MainWindow& window);
void register_webview_commands(CommandRegistry& registry, MainWindow& window);

}  // namespace tavrel::shell
