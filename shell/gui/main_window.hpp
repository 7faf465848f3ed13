#pragma once
// Window "main": a GTK window holding the web view that shows the portal.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/shell_config.hpp"
#include "app/window_icon.hpp"

namespace tavrel::shell {

class MainWindow {
 public:
  // `origin` is where the portal is served ("http://127.0.0.1:3000", or the school's address when
  // `remote`). The web view keeps its cookies, page storage and offline caches under `web_data`, so a
  // signed-in user stays signed in across restarts. A remote portal's pages get no shell commands.
  MainWindow(const WindowConfig& config, const WindowIcon& icon, std::string origin,
             const std::filesystem::path& web_data, bool remote = false);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void open(const std::string& url);
  // Shows `bar` above the web view in place of the previous one; null removes it.
  void set_menu_bar(GtkWidget* bar);
  // Closing the window ends the main loop.
  void close();
  // Adds "Change portal..." to the page's context menu; choosing it calls `on_change` (once per choice).
  void offer_portal_change(std::function<void()> on_change);

  const std::string& label() const { return label_; }
  const std::string& origin() const { return origin_; }
  bool shows_local_content() const;
  // The school cannot be reached and the window says so.
  bool shows_offline_banner() const { return offline_bar_ && gtk_widget_get_visible(offline_bar_); }
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  WebKitUserContentManager* content_manager() const { return content_manager_; }

 private:
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, MainWindow* self);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                        MainWindow* self);
  static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, const char* uri, GError* error,
                                 MainWindow* self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, MainWindow* self);
  static gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                  WebKitHitTestResult* hit, MainWindow* self);
  void show_offline(const std::string& uri);
  void hide_offline();

  bool remote_ = false;
  GtkWidget* offline_bar_ = nullptr;
  GtkWidget* offline_text_ = nullptr;
  std::string failed_uri_;
  bool error_page_next_ = false;
  guint retry_source_ = 0;
  std::function<void()> on_portal_change_;
  GSimpleAction* portal_action_ = nullptr;

  std::string label_;
  std::string origin_;
  GtkWindow* window_ = nullptr;
  GtkBox* layout_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_manager_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  GdkPixbuf* icon_ = nullptr;
};

// The address the window opens for its configured URL: "index.html" is the portal's start page "/".
std::string start_address(const std::string& origin, const std::string& window_url);

}  // namespace tavrel::shell
