#include "gui/main_window.hpp"

#include "app/shell_config.hpp"
#include "bridge/permissions.hpp"
#include "logging/logger.hpp"

namespace tavrel::shell {

namespace {

bool is_web_address(const std::string& uri) {
  return uri.starts_with("http://") || uri.starts_with("https://");
}

void open_in_browser(GtkWindow* parent, const std::string& uri) {
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(parent, uri.c_str(), GDK_CURRENT_TIME, &error)) {
    logger().warn("Cannot open the address in the browser",
                  {{"uri", uri}, {"error", error ? error->message : "unknown"}});
    g_clear_error(&error);
  }
}

}  // namespace

std::string start_address(const std::string& origin, const std::string& window_url) {
  if (window_url == "index.html" || window_url.empty()) return origin + "/";
  return origin + (window_url.starts_with('/') ? "" : "/") + window_url;
}

MainWindow::MainWindow(const WindowConfig& config, const WindowIcon& icon, std::string origin,
                       const std::filesystem::path& web_data)
    : label_(config.label), origin_(std::move(origin)) {
  icon_ = gdk_pixbuf_new_from_data(icon.data(), GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize,
                                   kIconSize * 4, nullptr, nullptr);
  gtk_window_set_default_icon(icon_);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, config.title.c_str());
  gtk_window_set_default_size(window_, static_cast<int>(config.width), static_cast<int>(config.height));
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  const std::string cache = (std::filesystem::path(g_get_user_cache_dir()) / "tavrel" / "webview").string();
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", web_data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  web_context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(web_context_),
                                               (web_data / "cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  content_manager_ = webkit_user_content_manager_new();
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, is_development_build());
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  view_ =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                                   content_manager_, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_ref_sink(view_);  // kept until the destructor, even after the window is destroyed
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  layout_ = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_box_pack_end(layout_, GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(layout_));
}

void MainWindow::set_menu_bar(GtkWidget* bar) {
  if (menu_bar_) gtk_widget_destroy(menu_bar_);
  menu_bar_ = bar;
  if (!bar) return;
  gtk_box_pack_start(layout_, bar, FALSE, FALSE, 0);
  gtk_widget_show_all(bar);
}

MainWindow::~MainWindow() {
  if (window_) {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_func(window_, reinterpret_cast<gpointer>(gtk_main_quit), nullptr);
    gtk_widget_destroy(GTK_WIDGET(window_));
    g_object_unref(window_);
  }
  g_object_unref(view_);
  g_object_unref(content_manager_);
  g_object_unref(web_context_);
  g_object_unref(icon_);
}

void MainWindow::open(const std::string& url) {
  webkit_web_view_load_uri(view_, url.c_str());
  gtk_widget_show_all(GTK_WIDGET(window_));
}

void MainWindow::close() {
  gtk_widget_destroy(GTK_WIDGET(window_));
}

bool MainWindow::shows_local_content() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri && is_same_origin(uri, origin_);
}

// Pages that ask for a new window (links with a target) open in the user's browser: the shell has one
// window. Navigations inside the window go ahead; commands answer only while it shows the portal.
gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, MainWindow* self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  webkit_policy_decision_ignore(decision);
  if (is_web_address(uri) && webkit_navigation_action_is_user_gesture(action)) {
    open_in_browser(self->window_, uri);
  } else {
    logger().warn("Blocked a page's request for a new window", {{"uri", uri}});
  }
  return TRUE;
}

void MainWindow::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                           MainWindow*) {
  logger().error("The web view's process ended; reloading the page", {{"reason", static_cast<int>(reason)}});
  webkit_web_view_reload(view);
}

}  // namespace tavrel::shell
