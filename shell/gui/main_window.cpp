/*
 * Builds the GTK window around one WebKit view and steers what that view may do. Navigation inside
 * the window is left to WebKit, while requests for new windows go to the user's browser or are
 * refused. For a remote portal, a failed load raises a banner and starts a timer that asks for the
 * page again until one from the portal's origin commits. Signal handlers and the timer hold a raw
 * pointer to the object, so the destructor detaches the timer and the view's handlers before
 * releasing anything.
 */
#include "gui/main_window.hpp"

#include "app/shell_config.hpp"
#include "bridge/permissions.hpp"
#include "logging/logger.hpp"

namespace tavrel::shell {

namespace {

// Keeps schemes such as file: or mailto: from being handed to the desktop's default applications.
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
                       const std::filesystem::path& web_data, bool remote)
    : remote_(remote), label_(config.label), origin_(std::move(origin)) {
  // The pixbuf borrows the pixels instead of copying them, and no destroy function is passed, so
  // the caller's icon must outlive every use of it.
  icon_ = gdk_pixbuf_new_from_data(icon.data(), GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize,
                                   kIconSize * 4, nullptr, nullptr);
  gtk_window_set_default_icon(icon_);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // Our own reference keeps the pointer valid after the user closes the window, so close() and the
  // destructor can still destroy it; destroying twice is harmless in GTK.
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
  // The context and content manager can only be given to a web view at construction, which is why
  // both are made first.
  view_ =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                                   content_manager_, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_ref_sink(view_);  // kept until the destructor, even after the window is destroyed
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  layout_ = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  // Children packed at the end stack upwards: the view takes the bottom, the offline bar added
  // later sits above it, and the menu bar is packed from the top.
  gtk_box_pack_end(layout_, GTK_WIDGET(view_), TRUE, TRUE, 0);
  if (remote_) {
    // Shown while the school cannot be reached; the pages the portal keeps for offline use go on working.
    offline_bar_ = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(offline_bar_), GTK_MESSAGE_WARNING);
    offline_text_ = gtk_label_new("");
    gtk_label_set_line_wrap(GTK_LABEL(offline_text_), TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(offline_bar_))), offline_text_);
    gtk_info_bar_add_button(GTK_INFO_BAR(offline_bar_), "_Try again", GTK_RESPONSE_ACCEPT);
    g_signal_connect(offline_bar_, "response", G_CALLBACK(+[](GtkInfoBar*, int, MainWindow* self) {
                       if (!self->failed_uri_.empty()) webkit_web_view_load_uri(self->view_, self->failed_uri_.c_str());
                     }),
                     this);
    // open() shows the whole widget tree; this keeps the banner out of that until show_offline()
    // lifts it.
    gtk_widget_set_no_show_all(offline_bar_, TRUE);
    gtk_box_pack_end(layout_, offline_bar_, FALSE, FALSE, 0);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  }
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(layout_));
}

void MainWindow::offer_portal_change(std::function<void()> on_change) {
  // A second call only swaps the callback. The action is created once and looks the callback up
  // when activated, so the newest one runs.
  on_portal_change_ = std::move(on_change);
  if (portal_action_) return;
  portal_action_ = g_simple_action_new("change-portal", nullptr);
  g_signal_connect(portal_action_, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, MainWindow* self) {
                     if (self->on_portal_change_) self->on_portal_change_();
                   }),
                   this);
}

gboolean MainWindow::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                     MainWindow* self) {
  if (!self->portal_action_) return FALSE;
  webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
  webkit_context_menu_append(
      menu, webkit_context_menu_item_new_from_gaction(G_ACTION(self->portal_action_), "Change portal...", nullptr));
  // FALSE lets WebKit go on and show the menu with the added entry; TRUE would suppress it.
  return FALSE;
}

// A page of the school that could not be loaded because the school cannot be reached (not one the user
// stopped, nor an error page the school sent): the banner says so and the window keeps trying.
gboolean MainWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                    MainWindow* self) {
  // Cancelled loads include those replaced by a newer navigation, so they say nothing about the
  // school being reachable.
  if (error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
  if (error && error->domain == WEBKIT_POLICY_ERROR) return FALSE;
  self->show_offline(uri ? uri : self->origin_ + "/");
  self->error_page_next_ = true;  // WebKit's error page for the address commits next
  return FALSE;
}

// Example: "/courses" fails, so the banner shows and the flag is set. The error page commits and
// only clears the flag; without it, that commit would pass the origin check, since it carries the
// failed address, and hide the banner at once. When a retry succeeds, its commit finds the flag
// clear and ends the offline state.
void MainWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, MainWindow* self) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  // A page arrived from the school (not WebKit's own error page for the failed address).
  if (self->error_page_next_) {
    self->error_page_next_ = false;
    return;
  }
  const char* uri = webkit_web_view_get_uri(view);
  if (uri && is_same_origin(uri, self->origin_)) self->hide_offline();
}

void MainWindow::show_offline(const std::string& uri) {
  failed_uri_ = uri;
  const std::string host = origin_.substr(origin_.find("://") + 3);
  gtk_label_set_text(GTK_LABEL(offline_text_),
                     ("Offline: " + host + " cannot be reached. Pages this computer has kept stay open; "
                      "study actions are sent when the school is back.").c_str());
  gtk_widget_set_no_show_all(offline_bar_, FALSE);
  gtk_widget_show_all(offline_bar_);
  // Each failed retry comes back through here; the check keeps a single timer running, which reads
  // the latest failed address at every tick.
  if (!retry_source_) {
    // Reconnects by itself: the failed page is asked for again now and then.
    retry_source_ = g_timeout_add_seconds(5, [](gpointer data) -> gboolean {
      auto* self = static_cast<MainWindow*>(data);
      // A load still under way is left alone, as asking again would cancel it and a slow
      // connection might never finish.
      if (!webkit_web_view_is_loading(self->view_)) webkit_web_view_load_uri(self->view_, self->failed_uri_.c_str());
      return G_SOURCE_CONTINUE;
    }, this);
  }
}

void MainWindow::hide_offline() {
  // The timer goes before the address is cleared, since its callback loads that address.
  if (retry_source_) g_source_remove(retry_source_);
  retry_source_ = 0;
  failed_uri_.clear();
  if (offline_bar_) gtk_widget_hide(offline_bar_);
}

void MainWindow::set_menu_bar(GtkWidget* bar) {
  // Destroying the old bar also takes it out of the layout. The new one's floating reference is
  // taken over by the box, so callers need not release it.
  if (menu_bar_) gtk_widget_destroy(menu_bar_);
  menu_bar_ = bar;
  if (!bar) return;
  gtk_box_pack_start(layout_, bar, FALSE, FALSE, 0);
  gtk_widget_show_all(bar);
}

MainWindow::~MainWindow() {
  // The timer's callback holds a raw pointer to this object and would otherwise fire after it is
  // gone.
  if (retry_source_) g_source_remove(retry_source_);
  if (portal_action_) g_object_unref(portal_action_);
  if (window_) {
    g_signal_handlers_disconnect_by_data(view_, this);
    // Tearing down the object must not end the main loop; only a window closed by the user or by
    // close() does that.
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
  // Triggers the "destroy" handler, which quits the main loop. The view survives on the reference
  // taken in the constructor.
  gtk_widget_destroy(GTK_WIDGET(window_));
}

bool MainWindow::shows_local_content() const {
  // The address is null until something has been loaded, which counts as not local. A remote
  // portal is not local even on its own origin.
  const char* uri = webkit_web_view_get_uri(view_);
  return !remote_ && uri && is_same_origin(uri, origin_);
}

// Pages that ask for a new window (links with a target) open in the user's browser: the shell has one
// window. Navigations inside the window go ahead; commands answer only while it shows the portal.
gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, MainWindow* self) {
  // FALSE leaves every other decision to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  webkit_policy_decision_ignore(decision);
  // Needs both a web address and a real click or key press, so a script cannot open browser tabs
  // by itself. The request has already been ignored either way, so no second view appears.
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
