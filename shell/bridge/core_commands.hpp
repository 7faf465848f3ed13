#pragma once
// The command families that need no window: app, event, path, image and resources.
#include <filesystem>
#include <string>

#include "app/shell_config.hpp"
#include "bridge/command_registry.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/resource_table.hpp"

namespace tavrel::shell {

struct AppFacts {
  const ShellConfig& config;
  std::string framework_version;   // the web-view runtime's version
  std::filesystem::path data_dir;  // the user's data folder of the app
};

void register_app_commands(CommandRegistry& registry, const AppFacts& facts, EventBus& events);
void register_event_commands(CommandRegistry& registry, EventBus& events);
void register_path_commands(CommandRegistry& registry, const AppFacts& facts);
void register_image_commands(CommandRegistry& registry, ResourceTable& resources);

}  // namespace tavrel::shell
