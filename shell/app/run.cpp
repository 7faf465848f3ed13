/*
 * Brings the desktop program up and keeps one window on a portal until it closes. Control goes
 * from run, which builds the context on a worker thread, to run_shell, which prepares the process
 * and loops over run_window. Each round settles the portal, starts the in-process server if that
 * choice needs one, and wires page commands to the window before loading the page. The loop goes
 * round again only when the callback given to offer_portal_change has set its flag.
 */
#include "app/run.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>

#include <boost/system/system_error.hpp>

#include "app/close_on_exec.hpp"
#include "app/context.hpp"
#include "app/data_folder.hpp"
#include "app/portal_choice.hpp"
#include "app/server_app.hpp"
#include "app/worker_thread.hpp"
#include "assets/table_asset_source.hpp"
#include "bridge/core_commands.hpp"
#include "gui/command_bridge.hpp"
#include "gui/main_window.hpp"
#include "gui/native_menus.hpp"
#include "gui/portal_dialog.hpp"
#include "gui/test_driver.hpp"
#include "gui/window_commands.hpp"
#include "logging/logger.hpp"

namespace tavrel::shell {

namespace {

constexpr int kFailureStatus = 101;

// The shell's builder: its defaults, a set-up hook that does nothing, no plug-ins, commands or menus.
struct Builder {
  std::function<bool()> setup = [] { return true; };
};

// The in-process server on the loopback interface, on port 3000 when free, else on any free port.
std::unique_ptr<ServerApp> start_server(const Context& context, const std::filesystem::path& folder) {
  ::setenv("DESKTOP_ENV_PLATFORM", "1", 1);
  Config config = Config::from_env();
  // These assignments replace whatever Config::from_env set for the same fields, so the server is
  // told to use loopback whatever the environment says.
  config.host = "127.0.0.1";
  config.port = 3000;
  config.desktop_platform = true;
  config.database_url = store_url(folder);
  config.session_secret = load_or_create_session_secret(folder);
  auto assets = table_asset_source(context.assets);
  try {
    auto server = std::make_unique<ServerApp>(AppOptions{config, assets});
    server->start();
    return server;
  } catch (const boost::system::system_error& failure) {
    // Only a taken port leads to the second attempt below; other failures go up to run and end the
    // program with status 101.
    if (failure.code() != boost::system::errc::address_in_use) throw;
    logger().warn("Port 3000 is taken; the portal uses a free port");
  }
  // Port 0 has the system pick a free port, which is why run_window asks server->port() instead of
  // assuming 3000.
  config.port = 0;
  auto server = std::make_unique<ServerApp>(AppOptions{config, assets});
  server->start();
  return server;
}

gboolean quit_on_signal(gpointer window) {
  static_cast<MainWindow*>(window)->close();
  return G_SOURCE_REMOVE;
}

// One window on the chosen portal, until it closes. Sets `change_portal` when the user asked from the
// menu to choose the portal again.
int run_window(const Context& context, const std::filesystem::path& folder, const PortalChoice& choice,
               bool& change_portal) {
  std::unique_ptr<ServerApp> server;
  std::string origin = context.config.development_url;
  const bool remote = choice.mode == PortalChoice::Mode::school;
  if (remote) {
    origin = choice.school_origin;
  } else if (!is_development_build()) {
    server = start_server(context, folder);
    origin = "http://127.0.0.1:" + std::to_string(server->port());
  }
  mark_descriptors_close_on_exec();  // before the web view starts its helper processes

  int status = 0;
  {
    // The block destroys the window and the objects that refer to it before the server is stopped
    // below. Locals go in reverse order of declaration, so the bridge goes before the registry and
    // the window goes last.
    MainWindow window(context.config.window, context.icon, origin, folder / "webview", remote);
    // The commands need the bus and the bridge needs the commands, so the bus, built first,
    // reaches the bridge through this pointer. Events sent while it is null, or for another label,
    // are dropped.
    CommandBridge* bridge_ref = nullptr;
    EventBus events([&](const std::string& label, const boost::json::value& message) {
      if (bridge_ref && label == window.label()) bridge_ref->deliver_event(message);
    });
    ResourceTable resources;
    CommandRegistry registry(context.permissions);
    const AppFacts facts{context.config,
                         std::to_string(webkit_get_major_version()) + "." +
                             std::to_string(webkit_get_minor_version()) + "." +
                             std::to_string(webkit_get_micro_version()),
                         folder};
    register_app_commands(registry, facts, events);
    register_event_commands(registry, events);
    register_path_commands(registry, facts);
    register_image_commands(registry, resources);
    register_window_commands(registry, window);
    register_webview_commands(registry, window);
    NativeMenus menus(window, resources, events);
    register_menu_commands(registry, resources, menus);
    register_tray_commands(registry, resources, menus);
    CommandBridge bridge(window, registry);
    bridge_ref = &bridge;
    auto test_driver = TestDriver::from_environment(window);
    window.offer_portal_change([&] {
      change_portal = true;
      window.close();
    });

    const guint on_term = g_unix_signal_add(SIGTERM, quit_on_signal, &window);
    const guint on_int = g_unix_signal_add(SIGINT, quit_on_signal, &window);
    // Loading starts only after the commands are registered and the bridge exists, so that the
    // page's first calls can find their handlers.
    window.open(start_address(origin, context.config.window.url));
    logger().info("Desktop window open", {{"url", origin}});
    gtk_main();
    g_source_remove(on_term);
    g_source_remove(on_int);
    if (test_driver) status = test_driver->exit_status();
  }
  // In-flight requests finish before the store closes.
  if (server) server->stop();
  return status;
}

int run_shell(const Builder& builder, const Context& context) {
  if (!builder.setup()) throw std::runtime_error("the set-up hook failed");
  const auto folder = prepare_data_folder();
  // The server's own files (logs, error records, the administrator switch) stay in the data folder.
  if (::chdir(folder.c_str()) != 0)
    throw std::runtime_error("cannot enter the data folder " + folder.string());
  auto log_options = LoggerOptions::fromEnvironment();
  log_options.logDirectory = folder / "logs";
  configureLogger(log_options);
  // Writing to a connection that the other side has closed then fails with EPIPE instead of
  // killing the process.
  std::signal(SIGPIPE, SIG_IGN);

  // The display first: without one there is no point in starting the server.
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display");
  for (bool ask = false;;) {
    PortalChoice choice = load_portal_choice(folder);
    // The first start asks where the portal is; later starts ask only when the user chose to change it.
    if (ask || choice.mode == PortalChoice::Mode::undecided) {
      // The last argument is true only when no usable choice is stored; after a change request the
      // stored choice goes in with false. The answer is saved before the window opens, so it is
      // kept even if the server then fails to start.
      choice = ask_portal_choice(nullptr, choice, choice.mode == PortalChoice::Mode::undecided);
      save_portal_choice(folder, choice);
    }
    bool change_portal = false;
    const int status = run_window(context, folder, choice, change_portal);
    if (!change_portal) return status;
    ask = true;
  }
}

}  // namespace

int run() {
  Builder builder;
  std::unique_ptr<Context> context;
  try {
    // The worker fills context through the captured reference. The call joins the thread before
    // returning, so context is set once ran is true, and an exception from build_context lands in
    // the catch below.
    const bool ran = run_on_worker_thread("gen-context", kContextStackBytes,
                                          [&] { context = build_context(built_in_asset_data()); });
    if (!ran) {
      std::cerr << "unable to create thread with 8MiB stack" << std::endl;
      return kFailureStatus;
    }
  } catch (const std::exception& failure) {
    std::cerr << "tavrel-desktop: creation of the generated context panicked: " << failure.what()
              << std::endl;
    return kFailureStatus;
  }
  try {
    return run_shell(builder, *context);
  } catch (const std::exception& failure) {
    std::cerr << "tavrel-desktop: running the application failed: " << failure.what() << std::endl;
    return kFailureStatus;
  }
}

}  // namespace tavrel::shell
