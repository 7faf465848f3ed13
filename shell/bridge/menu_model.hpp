#pragma once
// Menus that page code builds item by item; the window shows them as pop-up menus or as its menu bar.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/command_registry.hpp"
#include "bridge/resource_table.hpp"

namespace tavrel::shell {

struct MenuItem {
  std::string id;
  std::string kind;  // "Menu", "Submenu", "MenuItem", "Check", "Icon" or "Predefined"
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::string accelerator;              // as page code wrote it, e.g. "CmdOrCtrl+Shift+S"
  std::string predefined;               // Predefined items: "Separator", "Copy", "Cut", "Paste", ...
  std::shared_ptr<const Image> icon;    // Icon items
  std::vector<std::uint64_t> children;  // Menu and Submenu: item resource ids in order
};

// What the window does with menus; the GTK window implements it.
class MenuHost {
 public:
  virtual ~MenuHost() = default;
  virtual void popup(std::uint64_t menu, std::optional<std::pair<double, double>> at) = 0;
  virtual void set_window_menu(std::uint64_t menu) = 0;
  // An item changed: a menu bar on show is drawn again.
  virtual void menus_changed() = 0;
};

void register_menu_commands(CommandRegistry& registry, ResourceTable& resources, MenuHost& host);

// Predefined items this platform carries out.
bool is_known_predefined(std::string_view name);

}  // namespace tavrel::shell
