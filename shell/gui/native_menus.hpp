#pragma once
// Menus and tray icons of page code, drawn with GTK 3: pop-up menus, the window's menu bar, and tray
// icons (GtkStatusIcon). Activating an item emits "menu:activated" with {id} to the window; clicking a
// tray icon emits "tray:activated" with {id, button}.
#include <gtk/gtk.h>

#include <cstdint>
#include <optional>

#include "bridge/event_bus.hpp"
#include "bridge/menu_model.hpp"
#include "gui/main_window.hpp"

namespace tavrel::shell {

class NativeMenus : public MenuHost {
 public:
  NativeMenus(MainWindow& window, ResourceTable& resources, EventBus& events);
  ~NativeMenus() override;

  void popup(std::uint64_t menu, std::optional<std::pair<double, double>> at) override;
  void set_window_menu(std::uint64_t menu) override;
  void menus_changed() override;

  // A pop-up menu at the pointer, for tray icons.
  void popup_at_pointer(std::uint64_t menu);
  void emit(const std::string& event, boost::json::value payload);

 private:
  GtkWidget* build_menu(const MenuItem& menu, GtkAccelGroup* accelerators);
  void fill(GtkMenuShell* shell, const MenuItem& menu, GtkAccelGroup* accelerators);
  GtkWidget* build_item(std::uint64_t rid, const MenuItem& item, GtkAccelGroup* accelerators);
  void activate(std::uint64_t rid, GtkWidget* widget);
  void rebuild_menu_bar();

  MainWindow& window_;
  ResourceTable& resources_;
  EventBus& events_;
  GtkAccelGroup* accelerators_;
  std::uint64_t window_menu_ = 0;
  guint rebuild_source_ = 0;
};

void register_tray_commands(CommandRegistry& registry, ResourceTable& resources, NativeMenus& menus);

// "CmdOrCtrl+Shift+S" in GTK's form, "<Control><Shift>s"; empty when it names no key.
std::string gtk_accelerator(const std::string& accelerator);

}  // namespace tavrel::shell
