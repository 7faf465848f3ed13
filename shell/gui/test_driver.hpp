#pragma once
// Test mode, for the window tests and the start-up benchmark only. When TAVREL_DESKTOP_TEST_SCRIPT names
// a JavaScript file, its text runs as the body of an async function in the page, as page code, once the
// first page has loaded. The outcome is printed as one line, "TAVREL-TEST-RESULT <json>" or
// "TAVREL-TEST-ERROR <message>"; a snapshot of the window goes to TAVREL_DESKTOP_TEST_SCREENSHOT when
// set; then the window closes. Without the variable none of this is set up.
#include <memory>
#include <string>

#include "gui/main_window.hpp"

namespace tavrel::shell {

class TestDriver {
 public:
  // Null when the program is not in test mode; throws std::runtime_error when the script is unreadable.
  static std::unique_ptr<TestDriver> from_environment(MainWindow& window);
  ~TestDriver();

  // 0 when the script finished and the snapshot (if asked for) was written.
  int exit_status() const { return failed_ ? 1 : 0; }

 private:
  TestDriver(MainWindow& window, std::string script, std::string screenshot);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, TestDriver* self);
  static void on_script_done(GObject* view, GAsyncResult* result, gpointer self);
  static void on_snapshot(GObject* view, GAsyncResult* result, gpointer self);
  void finish();

  MainWindow& window_;
  std::string script_;
  std::string screenshot_;
  gulong handler_ = 0;
  bool started_ = false;
  bool failed_ = false;
};

}  // namespace tavrel::shell
