// The tray family on GtkStatusIcon, GTK 3's tray icon. It is marked deprecated in GTK 3 but remains its
// only tray interface, so its deprecation warnings are silenced in this file alone.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <boost/json/object.hpp>

#include "gui/native_menus.hpp"

namespace tavrel::shell {

namespace json = boost::json;

namespace {

// Owns one reference to its icon, which is why copying is deleted: two copies would release the
// same reference. The resource table holds it through a shared_ptr, and the icon leaves the tray
// when the last one goes.
struct TrayIcon {
  explicit TrayIcon(std::string tray_id) : id(std::move(tray_id)), icon(gtk_status_icon_new()) {}
  ~TrayIcon() {
    // Hidden first, so the icon disappears even if something else still holds a reference to it.
    gtk_status_icon_set_visible(icon, FALSE);
    g_object_unref(icon);
  }
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  std::string id;
  GtkStatusIcon* icon;
  // Resource id of the menu, looked up again at each click; 0 means no menu.
  std::uint64_t menu = 0;
  bool menu_on_left_click = true;
  // Not owned. It is set before the click handlers are connected, because clicked uses it without
  // a null check.
  NativeMenus* menus = nullptr;
};

// The pixbuf does not copy the data it is given, so it gets its own copy of the pixels and frees
// that with the callback. Pixels are RGBA at four bytes each, so a row of a 32 pixel wide image
// takes 128 bytes.
void set_icon_image(TrayIcon& tray, const Image& image) {
  auto* pixels = static_cast<guchar*>(g_memdup2(image.rgba.data(), image.rgba.size()));
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
      pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width), static_cast<int>(image.height),
      static_cast<int>(image.width * 4), [](guchar* data, gpointer) { g_free(data); }, nullptr);
  gtk_status_icon_set_from_pixbuf(tray.icon, pixbuf);
  // The status icon keeps its own reference, so only the local one is dropped here.
  g_object_unref(pixbuf);
}

// The event is sent whether or not a menu is shown. With menu_on_left_click off, a left click only
// emits "left".
void clicked(TrayIcon& tray, const char* button, bool menu_allowed) {
  if (tray.menu && menu_allowed) tray.menus->popup_at_pointer(tray.menu);
  tray.menus->emit("tray:activated", json::object{{"id", tray.id}, {"button", button}});
}

// Returns a shared_ptr so the tray stays alive for the whole command.
std::shared_ptr<TrayIcon> tray_arg(const ResourceTable& resources, const json::object& args) {
  auto tray = resources.get<TrayIcon>(id_arg(args, "rid"));
  if (!tray) throw CommandError("no tray icon with this id");
  return tray;
}

// A missing or null argument gives 0, the value for no menu. An id that is given must belong to a
// Menu or Submenu, so a plain item cannot be attached to a tray.
std::uint64_t menu_arg(const ResourceTable& resources, const json::object& args, std::string_view name) {
  const auto* value = args.if_contains(name);
  if (!value || value->is_null()) return 0;
  const auto rid = id_arg(args, name);
  auto menu = resources.get<MenuItem>(rid);
  if (!menu || (menu->kind != "Menu" && menu->kind != "Submenu")) throw CommandError("no menu with this id");
  return rid;
}

// Strict: a missing flag is an error too, not false.
bool flag_arg(const json::object& args, std::string_view name) {
  const auto* value = args.if_contains(name);
  if (!value || !value->is_bool())
    throw CommandError("argument " + std::string(name) + " must be true or false");
  return value->get_bool();
}

}  // namespace

// The id map sits in a shared_ptr because the handlers for new, get_by_id and remove_by_id use it
// after this function has returned. The resource table and menus are captured by reference and
// must outlive the registry's handlers.
void register_tray_commands(CommandRegistry& registry, ResourceTable& resources, NativeMenus& menus) {
  // Tray ids are page-chosen names; the latest tray of an id answers get_by_id.
  auto by_id = std::make_shared<std::map<std::string, std::uint64_t>>();

  // Options are applied before the tray enters the resource table. If a bad menu or image id
  // throws, the shared_ptr destroys the half-built tray and neither the table nor the id map has
  // changed.
  registry.add("tray", "new", [&resources, &menus, by_id](const Caller&, const json::object& args) {
    static const json::object none;
    const auto* options_value = args.if_contains("options");
    const json::object& options =
        options_value && options_value->is_object() ? options_value->get_object() : none;
    const auto* id_value = options.if_contains("id");
    auto tray = std::make_shared<TrayIcon>(
        id_value && id_value->is_string() ? std::string(id_value->get_string()) : "");
    tray->menus = &menus;
    tray->menu = menu_arg(resources, options, "menu");
    // A value that is not a boolean is ignored here and the default of true stays, whereas
    // set_show_menu_on_left_click rejects it.
    if (const auto* left = options.if_contains("showMenuOnLeftClick"); left && left->is_bool()) {
      tray->menu_on_left_click = left->get_bool();
    }
    if (const auto* icon = options.if_contains("icon"); icon && !icon->is_null()) {
      auto image = resources.image(id_arg(options, "icon"));
      if (!image) throw CommandError("no image with this id");
      set_icon_image(*tray, *image);
    } else {
      gtk_status_icon_set_from_icon_name(tray->icon, "application-x-executable");
    }
    if (const auto* tooltip = options.if_contains("tooltip"); tooltip && tooltip->is_string()) {
      gtk_status_icon_set_tooltip_text(tray->icon, std::string(tooltip->get_string()).c_str());
    }
    if (const auto* title = options.if_contains("title"); title && title->is_string()) {
      gtk_status_icon_set_title(tray->icon, std::string(title->get_string()).c_str());
    }
    // The handlers get a plain pointer, which does not keep the tray alive, so closing the
    // resource can still destroy it.
    TrayIcon* raw = tray.get();
    g_signal_connect(
        tray->icon, "activate",
        G_CALLBACK(+[](GtkStatusIcon*, TrayIcon* t) { clicked(*t, "left", t->menu_on_left_click); }), raw);
    // A right click may open the menu whatever the left-click setting says.
    g_signal_connect(
        tray->icon, "popup-menu",
        G_CALLBACK(+[](GtkStatusIcon*, guint, guint, TrayIcon* t) { clicked(*t, "right", true); }), raw);
    const auto rid = resources.add(tray);
    // The fallback name needs the resource id, so it can only be made after the add: id 7 gives
    // "tray-7". The map entry below must follow it, or unnamed trays would share the empty key.
    if (tray->id.empty()) tray->id = "tray-" + std::to_string(rid);
    (*by_id)[tray->id] = rid;
    return json::value(json::object{{"rid", rid}, {"id", tray->id}});
  });
  registry.add("tray", "get_by_id", [&resources, by_id](const Caller&, const json::object& args) {
    auto it = by_id->find(string_arg(args, "id"));
    // The map entry can outlast the tray if the resource was closed by its rid, so the table is
    // asked as well.
    if (it == by_id->end() || !resources.get<TrayIcon>(it->second)) return json::value(nullptr);
    return json::value(it->second);
  });
  registry.add("tray", "remove_by_id", [&resources, by_id](const Caller&, const json::object& args) {
    auto it = by_id->find(string_arg(args, "id"));
    if (it == by_id->end()) return json::value(false);
    // The name is forgotten whatever close answers, so a stale entry does not linger.
    const bool removed = resources.close(it->second);
    by_id->erase(it);
    return json::value(removed);
  });
  registry.add("tray", "set_icon", [&resources](const Caller&, const json::object& args) {
    auto tray = tray_arg(resources, args);
    const auto* icon = args.if_contains("icon");
    // A missing or null icon goes back to the same stock icon that a new tray starts with.
    if (!icon || icon->is_null()) {
      gtk_status_icon_set_from_icon_name(tray->icon, "application-x-executable");
    } else {
      auto image = resources.image(id_arg(args, "icon"));
      if (!image) throw CommandError("no image with this id");
      set_icon_image(*tray, *image);
    }
    return json::value(nullptr);
  });
  // A missing or null menu detaches the current one. A bad menu id throws before the tray is
  // changed.
  registry.add("tray", "set_menu", [&resources](const Caller&, const json::object& args) {
    tray_arg(resources, args)->menu = menu_arg(resources, args, "menu");
    return json::value(nullptr);
  });
  registry.add("tray", "set_tooltip", [&resources](const Caller&, const json::object& args) {
    auto tray = tray_arg(resources, args);
    const auto* tooltip = args.if_contains("tooltip");
    // Null removes the tooltip. The temporary string lives until the end of the full statement, so
    // its c_str() is valid during the call.
    gtk_status_icon_set_tooltip_text(
        tray->icon, tooltip && tooltip->is_string() ? std::string(tooltip->get_string()).c_str() : nullptr);
    return json::value(nullptr);
  });
  registry.add("tray", "set_title", [&resources](const Caller&, const json::object& args) {
    auto tray = tray_arg(resources, args);
    const auto* title = args.if_contains("title");
    gtk_status_icon_set_title(tray->icon,
                              title && title->is_string() ? std::string(title->get_string()).c_str() : "");
    return json::value(nullptr);
  });
  registry.add("tray", "set_visible", [&resources](const Caller&, const json::object& args) {
    gtk_status_icon_set_visible(tray_arg(resources, args)->icon, flag_arg(args, "visible"));
    return json::value(nullptr);
  });
  registry.add("tray", "set_show_menu_on_left_click", [&resources](const Caller&, const json::object& args) {
    tray_arg(resources, args)->menu_on_left_click = flag_arg(args, "onLeft");
    return json::value(nullptr);
  });
  // GtkStatusIcon hands icons to the tray directly, so there are no icon files to place.
  registry.add("tray", "set_temp_dir_path", [](const Caller&, const json::object& args) {
    // The path is checked but not stored; a missing or null path is accepted.
    const auto* path = args.if_contains("path");
    if (path && !path->is_null() && (!path->is_string() || !path->get_string().starts_with("/"))) {
      throw CommandError("argument path must be an absolute path");
    }
    return json::value(nullptr);
  });
  // set_icon_as_template is a macOS notion: not registered, answered as unsupported.
}

}  // namespace tavrel::shell
