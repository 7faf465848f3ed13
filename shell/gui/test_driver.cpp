/*
 * Runs one script in the page, prints its outcome, optionally saves a snapshot, and closes the
 * window. Each step starts the next from a callback: the first finished load starts the script,
 * its completion requests the snapshot or finishes, and the snapshot's completion finishes. The
 * callbacks hold a plain pointer to the driver, so it has to outlive them. A failure in either
 * step is remembered in failed_, which decides the exit status.
 */
#include "gui/test_driver.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace tavrel::shell {

std::unique_ptr<TestDriver> TestDriver::from_environment(MainWindow& window) {
  const char* script_file = std::getenv("TAVREL_DESKTOP_TEST_SCRIPT");
  if (!script_file || !*script_file) return nullptr;
  std::ifstream in(script_file, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read the test script ") + script_file);
  std::ostringstream script;
  script << in.rdbuf();
  const char* screenshot = std::getenv("TAVREL_DESKTOP_TEST_SCREENSHOT");
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<TestDriver>(new TestDriver(window, script.str(), screenshot ? screenshot : ""));
}

// Must run before the first page finishes loading, since a load that ended earlier sends no
// further signal.
TestDriver::TestDriver(MainWindow& window, std::string script, std::string screenshot)
    : window_(window), script_(std::move(script)), screenshot_(std::move(screenshot)) {
  handler_ = g_signal_connect(window_.view(), "load-changed", G_CALLBACK(on_load_changed), this);
}

TestDriver::~TestDriver() {
  // Destroying the window already dropped the view's handlers.
  if (handler_ && g_signal_handler_is_connected(window_.view(), handler_)) {
    g_signal_handler_disconnect(window_.view(), handler_);
  }
}

void TestDriver::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, TestDriver* self) {
  // The signal fires for every stage of every load. started_ keeps a later navigation, perhaps
  // caused by the script itself, from running the script again.
  if (event != WEBKIT_LOAD_FINISHED || self->started_) return;
  self->started_ = true;
  webkit_web_view_call_async_javascript_function(view, self->script_.c_str(), -1, nullptr, nullptr,
                                                 "tavrel-test-script.js", nullptr, on_script_done, self);
}

void TestDriver::on_script_done(GObject* view, GAsyncResult* result, gpointer data) {
  auto* self = static_cast<TestDriver*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    std::cout << "TAVREL-TEST-ERROR " << (error ? error->message : "unknown error") << std::endl;
    g_clear_error(&error);
    // A failed script does not end the run: the snapshot is still taken if one was asked for.
    self->failed_ = true;
  } else {
    // A script that returns nothing yields undefined, which is printed as null. Indent 0 keeps the
    // JSON on one line.
    gchar* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
    std::cout << "TAVREL-TEST-RESULT " << (json ? json : "null") << std::endl;
    std::cout << "TAVREL-TEST-OFFLINE-BANNER " << (self->window_.shows_offline_banner() ? "shown" : "hidden")
              << std::endl;
    g_free(json);
    g_object_unref(value);
  }
  if (self->screenshot_.empty()) {
    self->finish();
    return;
  }
  webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(view), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                               WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, on_snapshot, self);
}

void TestDriver::on_snapshot(GObject* view, GAsyncResult* result, gpointer data) {
  auto* self = static_cast<TestDriver*>(data);
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // Two failures meet here: without a surface, error holds the reason. If only writing the PNG
  // failed, error is null and the file path is printed instead.
  if (!surface || cairo_surface_write_to_png(surface, self->screenshot_.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::cout << "TAVREL-TEST-ERROR cannot write the snapshot: "
              << (error ? error->message : self->screenshot_) << std::endl;
    self->failed_ = true;
  }
  g_clear_error(&error);
  if (surface) cairo_surface_destroy(surface);
  self->finish();
}

void TestDriver::finish() {
  window_.close();
}

}  // namespace tavrel::shell
