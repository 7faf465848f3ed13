// Sizes and positions are answered in physical pixels, as {width, height} and {x, y}.
#include "gui/window_commands.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

namespace tavrel::shell {

namespace json = boost::json;

namespace {

// GTK measures in logical pixels, so each value is multiplied by the scale factor: 800 by 600 at
// scale 2 is answered as 1600 by 1200.
json::object size_json(int width, int height, int scale) {
  return {{"width", width * scale}, {"height", height * scale}};
}
json::object position_json(int x, int y, int scale) {
  return {{"x", x * scale}, {"y", y * scale}};
}

// A null monitor becomes JSON null, so callers can pass on a failed lookup unchecked. The values
// are scaled by the monitor's own factor, not the window's.
json::value monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  GdkRectangle geometry{}, work{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  // The model may be null, and the name is then answered as null.
  const char* model = gdk_monitor_get_model(monitor);
  return json::object{
      {"name", model ? json::value(model) : json::value(nullptr)},
      {"size", size_json(geometry.width, geometry.height, scale)},
      {"position", position_json(geometry.x, geometry.y, scale)},
      {"scaleFactor", scale},
      {"workArea", json::object{{"position", position_json(work.x, work.y, scale)},
                                {"size", size_json(work.width, work.height, scale)}}},
  };
}

// Before the widget is realized it has no GdkWindow. The state is then 0, so the minimized and
// fullscreen tests answer false.
GdkWindowState window_state(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk_window ? gdk_window_get_state(gdk_window) : static_cast<GdkWindowState>(0);
}

// The frame includes the window manager's decorations. It stays all zero until the window is
// realized, so outer_size and outer_position then answer zeros.
GdkRectangle frame_extents(GtkWindow* window) {
  GdkRectangle frame{};
  if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window))) {
    gdk_window_get_frame_extents(gdk_window, &frame);
  }
  return frame;
}

// Dark if either the application setting asks for it or the theme's name ends in "-dark", as in
// "Adwaita-dark".
bool prefers_dark(GtkWidget* widget) {
  GtkSettings* settings = gtk_widget_get_settings(widget);
  gboolean dark = FALSE;
  gchar* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme, nullptr);
  const bool dark_theme = theme && g_str_has_suffix(theme, "-dark");
  // g_object_get hands out a copy of the string, which has to be freed here.
  g_free(theme);
  return dark || dark_theme;
}

}  // namespace

// The handlers keep the window pointer and a reference to main, so main must outlive every call
// made through the registry.
void register_window_commands(CommandRegistry& registry, MainWindow& main) {
  GtkWindow* window = main.window();
  GtkWidget* widget = GTK_WIDGET(window);
  // Wraps an answer that needs no arguments as a command. The inner lambda copies answer, because
  // the parameter is gone by the time the command runs.
  auto add = [&](const char* name, std::function<json::value()> answer) {
    registry.add("window", name, [answer](const Caller&, const json::object&) { return answer(); });
  };
  // Read again at each call, since the factor can change when the window moves to another monitor.
  auto scale = [widget] { return gtk_widget_get_scale_factor(widget); };

  add("get_all_windows", [&main] { return json::array{json::value(main.label())}; });
  add("title",
      [window] { return json::value(gtk_window_get_title(window) ? gtk_window_get_title(window) : ""); });
  add("scale_factor", [scale] { return json::value(static_cast<double>(scale())); });
  // The size without the window manager's frame; outer_size includes it.
  add("inner_size", [window, scale] {
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    return json::value(size_json(width, height, scale()));
  });
  add("outer_size", [window, scale] {
    const GdkRectangle frame = frame_extents(window);
    return json::value(size_json(frame.width, frame.height, scale()));
  });
  // The origin of the window's content, whereas outer_position starts at the frame's corner.
  // Without a GdkWindow it answers 0, 0.
  add("inner_position", [widget, scale] {
    int x = 0, y = 0;
    if (GdkWindow* gdk_window = gtk_widget_get_window(widget)) gdk_window_get_origin(gdk_window, &x, &y);
    return json::value(position_json(x, y, scale()));
  });
  add("outer_position", [window, scale] {
    const GdkRectangle frame = frame_extents(window);
    return json::value(position_json(frame.x, frame.y, scale()));
  });
  add("is_focused", [window] { return json::value(static_cast<bool>(gtk_window_is_active(window))); });
  add("is_visible", [widget] { return json::value(static_cast<bool>(gtk_widget_is_visible(widget))); });
  add("is_enabled", [widget] { return json::value(static_cast<bool>(gtk_widget_is_sensitive(widget))); });
  add("is_decorated", [window] { return json::value(static_cast<bool>(gtk_window_get_decorated(window))); });
  add("is_closable", [window] { return json::value(static_cast<bool>(gtk_window_get_deletable(window))); });
  add("is_resizable", [window] { return json::value(static_cast<bool>(gtk_window_get_resizable(window))); });
  // GTK 3 has no separate property for this, so resizable stands in. internal_toggle_maximize
  // applies the same test.
  add("is_maximizable",
      [window] { return json::value(static_cast<bool>(gtk_window_get_resizable(window))); });
  add("is_minimizable", [] { return json::value(true); });
  // GTK 3 cannot read back "keep above"; the shell never sets it.
  add("is_always_on_top", [] { return json::value(false); });
  add("is_maximized", [window] { return json::value(static_cast<bool>(gtk_window_is_maximized(window))); });
  add("is_minimized",
      [window] { return json::value((window_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0); });
  add("is_fullscreen",
      [window] { return json::value((window_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0); });
  add("theme", [widget] { return json::value(prefers_dark(widget) ? "dark" : "light"); });
  // A window that cannot be resized is left as it is, and the command still answers null.
  // Maximizing is only a request to the window manager, so is_maximized may lag behind this
  // answer.
  add("internal_toggle_maximize", [window] {
    if (gtk_window_get_resizable(window)) {
      if (gtk_window_is_maximized(window))
        gtk_window_unmaximize(window);
      else
        gtk_window_maximize(window);
    }
    return json::value(nullptr);
  });
  // The pointer's position on the screen, not within the window, scaled by the window's factor.
  add("cursor_position", [widget] {
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return json::value(position_json(x, y, gtk_widget_get_scale_factor(widget)));
  });
  // Answers null while the window is not yet realized, because there is no GdkWindow to look up.
  add("current_monitor", [widget] {
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    GdkDisplay* display = gtk_widget_get_display(widget);
    return monitor_json(gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window) : nullptr);
  });
  // GDK returns null when no primary monitor is configured, and the page then gets null.
  add("primary_monitor",
      [widget] { return monitor_json(gdk_display_get_primary_monitor(gtk_widget_get_display(widget))); });
  add("available_monitors", [widget] {
    GdkDisplay* display = gtk_widget_get_display(widget);
    json::array monitors;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    }
    return json::value(std::move(monitors));
  });
  // Reverses the scaling of the answers: the point arrives in physical pixels and is divided by
  // the window's factor before it is compared with GDK's logical geometry. Answers null if no
  // monitor contains it.
  registry.add("window", "monitor_from_point", [widget](const Caller&, const json::object& args) {
    const int scale = gtk_widget_get_scale_factor(widget);
    const auto x = static_cast<int>(number_arg(args, "x")) / scale;
    const auto y = static_cast<int>(number_arg(args, "y")) / scale;
    GdkDisplay* display = gtk_widget_get_display(widget);
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      GdkRectangle geometry{};
      gdk_monitor_get_geometry(monitor, &geometry);
      // The right and bottom edges are excluded, so neighbouring monitors do not both claim a
      // point. At scale 2, x = 3840 becomes 1920, which is outside a monitor spanning 0 to 1919
      // and inside one that starts at 1920.
      if (x >= geometry.x && y >= geometry.y && x < geometry.x + geometry.width &&
          y < geometry.y + geometry.height) {
        return monitor_json(monitor);
      }
    }
    return json::value(nullptr);
  });
}

// Answers for the window's single web view. The view pointer is fetched once and kept by the
// handlers, so it must stay valid as long as they can be called.
void register_webview_commands(CommandRegistry& registry, MainWindow& main) {
  WebKitWebView* view = main.view();
  // The one web view goes by the window's label, so both fields carry the same text.
  registry.add("webview", "get_all_webviews", [&main](const Caller&, const json::object&) {
    return json::value(json::array{json::object{{"label", main.label()}, {"windowLabel", main.label()}}});
  });
  // Taken from the widget's layout allocation, so it is a place inside the window and not on the
  // screen, unlike inner_position.
  registry.add("webview", "webview_position", [view](const Caller&, const json::object&) {
    GtkAllocation allocation{};
    gtk_widget_get_allocation(GTK_WIDGET(view), &allocation);
    return json::value(
        position_json(allocation.x, allocation.y, gtk_widget_get_scale_factor(GTK_WIDGET(view))));
  });
  registry.add("webview", "webview_size", [view](const Caller&, const json::object&) {
    GtkAllocation allocation{};
    gtk_widget_get_allocation(GTK_WIDGET(view), &allocation);
    return json::value(
        size_json(allocation.width, allocation.height, gtk_widget_get_scale_factor(GTK_WIDGET(view))));
  });
  // Depends on the view's developer extras setting, read at each call; with it off the page gets
  // an error and not a silent null.
  registry.add("webview", "internal_toggle_devtools", [view](const Caller&, const json::object&) {
    if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view))) {
      throw CommandError("the developer tools are not available in this build");
    }
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    // WebKit gives the inspector a web view only while it is loaded, so a non-null result means it
    // is open and should be closed.
    if (webkit_web_inspector_get_web_view(inspector))
      webkit_web_inspector_close(inspector);
    else
      webkit_web_inspector_show(inspector);
    return json::value(nullptr);
  });
}

}  // namespace tavrel::shell
