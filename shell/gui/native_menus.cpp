/*
 * Turns menu descriptions held in the resource table into GTK widgets, for the window's menu bar
 * and for popups. Widgets are throwaway copies: each remembers only its item's id, and activation
 * looks the item up again, stores a changed check mark and then runs a built-in action or emits an
 * event to the page. Changes to the items show up in the bar by rebuilding it whole, at most once
 * per idle turn. Popups are built afresh at each opening and destroyed after they close.
 */
#include "gui/native_menus.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>

#include <boost/json/object.hpp>

namespace tavrel::shell {

namespace json = boost::json;

namespace {

// One per widget, owned by the signal connection and deleted with it. Holding the id rather than
// the item means that activating an item closed in the meantime finds nothing and does nothing.
struct Activation {
  NativeMenus* menus;
  std::uint64_t rid;
};

// The pixels are copied because the pixbuf does not copy them itself, and it may outlive the
// image. The data must hold width * height * 4 bytes: a 16 by 16 image has rows of 64 bytes and
// 1024 in all.
GdkPixbuf* pixbuf_of(const Image& image) {
  auto* copy = static_cast<guchar*>(g_memdup2(image.rgba.data(), image.rgba.size()));
  return gdk_pixbuf_new_from_data(
      copy, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width), static_cast<int>(image.height),
      static_cast<int>(image.width * 4), [](guchar* pixels, gpointer) { g_free(pixels); }, nullptr);
}

// GTK deactivates a menu before it activates the chosen item, so destroying the menu right here
// would take the item away before its handler ran.
void destroy_later(GtkWidget* menu) {
  g_idle_add(
      [](gpointer widget) {
        gtk_widget_destroy(GTK_WIDGET(widget));
        return G_SOURCE_REMOVE;
      },
      menu);
}

}  // namespace

// Example: "CmdOrCtrl+Shift+S" splits into three tokens; the first two become "<Control><Shift>"
// and the last is lowered to "s", giving "<Control><Shift>s". Longer key names keep their case, so
// "Ctrl+F5" gives "<Control>F5". An empty result means no usable shortcut.
std::string gtk_accelerator(const std::string& accelerator) {
  std::string result, part;
  std::istringstream parts(accelerator);
  std::vector<std::string> tokens;
  while (std::getline(parts, part, '+')) tokens.push_back(part);
  if (tokens.empty()) return {};
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    std::string m = tokens[i];
    std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return std::tolower(c); });
    if (m == "cmdorctrl" || m == "commandorcontrol" || m == "ctrl" || m == "control" || m == "cmd" ||
        m == "command") {
      result += "<Control>";
    } else if (m == "shift") {
      result += "<Shift>";
    } else if (m == "alt" || m == "option") {
      result += "<Alt>";
    } else if (m == "super" || m == "meta") {
      result += "<Super>";
    } else {
      // An unknown modifier voids the whole shortcut rather than binding the key with fewer
      // modifiers than asked for.
      return {};
    }
  }
  std::string key = tokens.back();
  if (key.size() == 1) key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
  result += key;
  guint keyval = 0;
  GdkModifierType modifiers{};
  // Used as a check only: GTK leaves the key value at 0 when it does not recognise the text.
  gtk_accelerator_parse(result.c_str(), &keyval, &modifiers);
  return keyval ? result : std::string();
}

NativeMenus::NativeMenus(MainWindow& window, ResourceTable& resources, EventBus& events)
    : window_(window), resources_(resources), events_(events), accelerators_(gtk_accel_group_new()) {
  gtk_window_add_accel_group(window_.window(), accelerators_);
}

NativeMenus::~NativeMenus() {
  // A pending rebuild holds a raw pointer to this object.
  if (rebuild_source_) g_source_remove(rebuild_source_);
  g_object_unref(accelerators_);
}

void NativeMenus::emit(const std::string& event, json::value payload) {
  events_.emit_to(window_.label(), event, payload);
}

// Recurses through fill() and build_item() for submenus. Popups pass null accelerators, so
// shortcuts are bound only by the menu bar and not again each time a popup opens.
GtkWidget* NativeMenus::build_menu(const MenuItem& menu, GtkAccelGroup* accelerators) {
  GtkWidget* widget = gtk_menu_new();
  if (accelerators) gtk_menu_set_accel_group(GTK_MENU(widget), accelerators);
  fill(GTK_MENU_SHELL(widget), menu, accelerators);
  return widget;
}

void NativeMenus::fill(GtkMenuShell* shell, const MenuItem& menu, GtkAccelGroup* accelerators) {
  for (auto rid : menu.children) {
    // Children closed since the menu was made are skipped, leaving the rest in order.
    if (auto item = resources_.get<MenuItem>(rid))
      gtk_menu_shell_append(shell, build_item(rid, *item, accelerators));
  }
}

GtkWidget* NativeMenus::build_item(std::uint64_t rid, const MenuItem& item, GtkAccelGroup* accelerators) {
  if (item.kind == "Predefined" && item.predefined == "Separator") return gtk_separator_menu_item_new();
  GtkWidget* widget = item.kind == "Check" ? gtk_check_menu_item_new_with_mnemonic(item.text.c_str())
                                           : gtk_menu_item_new_with_mnemonic(item.text.c_str());
  // Must come before the "activate" handler is connected: setting the mark activates the item in
  // GTK, and the page would be told of a choice nobody made.
  if (item.kind == "Check") gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
  if (item.kind == "Icon" && item.icon) {
    // A box with the icon before the label, as GTK 3 has no icon menu item of its own any more.
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
    // Removing the label drops the container's reference, which would free it before it reaches
    // the box.
    g_object_ref(label);
    gtk_container_remove(GTK_CONTAINER(widget), label);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GdkPixbuf* pixbuf = pixbuf_of(*item.icon);
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, 16, 16, GDK_INTERP_BILINEAR);
    gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(scaled), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    g_object_unref(label);
    g_object_unref(scaled);
    g_object_unref(pixbuf);
    gtk_container_add(GTK_CONTAINER(widget), box);
  }
  gtk_widget_set_sensitive(widget, item.enabled);
  // A submenu's own entry only opens it, so it gets neither a shortcut nor an activation handler.
  if (item.kind == "Submenu") {
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), build_menu(item, accelerators));
  } else {
    if (const auto gtk = gtk_accelerator(item.accelerator); !gtk.empty() && accelerators) {
      guint key = 0;
      GdkModifierType modifiers{};
      gtk_accelerator_parse(gtk.c_str(), &key, &modifiers);
      gtk_widget_add_accelerator(widget, "activate", accelerators, key, modifiers, GTK_ACCEL_VISIBLE);
    }
    g_signal_connect_data(
        widget, "activate", G_CALLBACK(+[](GtkWidget* activated, Activation* activation) {
          activation->menus->activate(activation->rid, activated);
        }),
        new Activation{this, rid}, [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); },
        GConnectFlags{});
  }
  return widget;
}

void NativeMenus::activate(std::uint64_t rid, GtkWidget* widget) {
  auto item = resources_.get<MenuItem>(rid);
  if (!item) return;
  // GTK has already flipped the mark when this runs, so the widget holds the new state. Storing it
  // in the shared item lets the next rebuild show the same mark.
  if (item->kind == "Check") item->checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget));
  // Predefined items are handled entirely in the shell and emit no event; a name that matches
  // nothing below is ignored.
  if (item->kind == "Predefined") {
    const std::string& name = item->predefined;
    if (name == "CloseWindow" || name == "Quit") {
      window_.close();
      return;
    }
    static const std::pair<const char*, const char*> editing[] = {
        {"Copy", WEBKIT_EDITING_COMMAND_COPY},   {"Cut", WEBKIT_EDITING_COMMAND_CUT},
        {"Paste", WEBKIT_EDITING_COMMAND_PASTE}, {"SelectAll", WEBKIT_EDITING_COMMAND_SELECT_ALL},
        {"Undo", WEBKIT_EDITING_COMMAND_UNDO},   {"Redo", WEBKIT_EDITING_COMMAND_REDO}};
    for (auto [predefined, command] : editing) {
      if (name == predefined) webkit_web_view_execute_editing_command(window_.view(), command);
    }
    return;
  }
  emit("menu:activated", json::object{{"id", item->id}});
}

void NativeMenus::popup(std::uint64_t menu_rid, std::optional<std::pair<double, double>> at) {
  auto menu = resources_.get<MenuItem>(menu_rid);
  if (!menu) return;
  GtkWidget* widget = build_menu(*menu, nullptr);
  GtkWidget* view = GTK_WIDGET(window_.view());
  gtk_menu_attach_to_widget(GTK_MENU(widget), view, nullptr);
  g_signal_connect(widget, "deactivate", G_CALLBACK(destroy_later), nullptr);
  GdkRectangle point{0, 0, 1, 1};
  if (at) {
    // Given positions are in device pixels while GTK wants logical ones: (300, 200) at scale 2
    // becomes (150, 100).
    const int scale = gtk_widget_get_scale_factor(view);
    point.x = static_cast<int>(at->first) / scale;
    point.y = static_cast<int>(at->second) / scale;
  } else {
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view)));
    // Without a position the menu opens where the pointer is, measured relative to the view.
    if (GdkWindow* gdk_window = gtk_widget_get_window(view)) {
      gdk_window_get_device_position(gdk_window, pointer, &point.x, &point.y, nullptr);
    }
  }
  gtk_widget_show_all(widget);
  gtk_menu_popup_at_rect(GTK_MENU(widget), gtk_widget_get_window(view), &point, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, nullptr);
}

// For callers with no place inside the view: GTK positions the menu from the event being handled.
void NativeMenus::popup_at_pointer(std::uint64_t menu_rid) {
  auto menu = resources_.get<MenuItem>(menu_rid);
  if (!menu) return;
  GtkWidget* widget = build_menu(*menu, nullptr);
  g_object_ref_sink(widget);
  g_signal_connect(widget, "deactivate", G_CALLBACK(destroy_later), nullptr);
  gtk_widget_show_all(widget);
  gtk_menu_popup_at_pointer(GTK_MENU(widget), nullptr);
  g_object_unref(widget);
}

void NativeMenus::set_window_menu(std::uint64_t menu) {
  // Resource ids start at 1, so passing 0 finds no menu and removes the bar.
  window_menu_ = menu;
  rebuild_menu_bar();
}

void NativeMenus::menus_changed() {
  // Several changes in a row share one rebuild, and with no window menu set there is nothing to
  // redraw.
  if (!window_menu_ || rebuild_source_) return;
  // Drawn again once the current signal (perhaps an item's own activation) is over.
  rebuild_source_ = g_idle_add(
      [](gpointer self) {
        // Cleared first because the source ends with this call. A stale id would block later
        // rebuilds and make the destructor remove a source that no longer exists.
        static_cast<NativeMenus*>(self)->rebuild_source_ = 0;
        static_cast<NativeMenus*>(self)->rebuild_menu_bar();
        return G_SOURCE_REMOVE;
      },
      this);
}

void NativeMenus::rebuild_menu_bar() {
  auto menu = resources_.get<MenuItem>(window_menu_);
  // The menu may have been closed by the page since it was set; the bar then goes away with it.
  if (!menu) {
    window_.set_menu_bar(nullptr);
    return;
  }
  GtkWidget* bar = gtk_menu_bar_new();
  fill(GTK_MENU_SHELL(bar), *menu, accelerators_);
  window_.set_menu_bar(bar);
}

}  // namespace tavrel::shell
