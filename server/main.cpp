// tavrel-server: serve (default), migrate, create-user, routes.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <charconv>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "api/users/accounts.hpp"
#include "app/server_app.hpp"
#include "auth/password.hpp"
#include "auth/session.hpp"
#include "logging/logger.hpp"
#include "model/store.hpp"

namespace {

using tavrel::Config;

int usage(int status) {
  std::cerr << "usage: tavrel-server [serve] [--host HOST] [--port PORT]\n"
               "       tavrel-server migrate\n"
               "       tavrel-server create-user --email EMAIL [--name NAME] [--role "
               "STUDENT|TEACHER|PARENT|ADMIN]\n"
               "                                 [--teacher TEACHER-EMAIL]   (a student's responsible teacher)\n"
               "                                 (the password is read from standard input)\n"
               "       tavrel-server routes   (lists every route: METHOD PATTERN)\n";
  return status;
}

// Reads "--flag value" pairs; returns false on an unknown flag or a missing value.
bool parse_flags(const std::vector<std::string>& args, const std::set<std::string>& known,
                 std::map<std::string, std::string>& out) {
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (!known.count(args[i]) || i + 1 >= args.size()) {
      std::cerr << "unknown or incomplete option: " << args[i] << "\n";
      return false;
    }
    out[args[i]] = args[i + 1];
  }
  return true;
}

std::string read_password() {
  const bool tty = ::isatty(STDIN_FILENO);
  termios old_mode{};
  if (tty) {
    std::cerr << "Password: " << std::flush;
    tcgetattr(STDIN_FILENO, &old_mode);
    termios silent = old_mode;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
  }
  std::string password;
  std::getline(std::cin, password);
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSANOW, &old_mode);
    std::cerr << "\n";
  }
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return password;
}

int serve(Config config, const std::vector<std::string>& args) {
  std::map<std::string, std::string> flags;
  if (!parse_flags(args, {"--host", "--port"}, flags)) return usage(2);
  if (flags.count("--host")) config.host = flags["--host"];
  if (flags.count("--port")) {
    const std::string& text = flags["--port"];
    unsigned port = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc{} || ptr != text.data() + text.size() || port > 65535) {
      std::cerr << "--port must be a number between 0 and 65535\n";
      return 2;
    }
    config.port = static_cast<std::uint16_t>(port);
  }
  // Signals are taken by this thread alone, with sigwait, so the server threads never see them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  tavrel::ServerApp app({config, nullptr});
  const auto port = app.start();
  // One write of the whole line: a log line from another thread (a failing Redis, say) could otherwise land
  // between its pieces, and the scripts and tests that start the server read the port from it.
  std::cout << ("tavrel-server listening on http://" + config.host + ":" + std::to_string(port) + "\n")
            << std::flush;
  int received = 0;
  sigwait(&signals, &received);
  tavrel::logger().info("Shutting down", {{"signal", received}});
  app.stop();
  return 0;
}

// What the router answers, one "METHOD /pattern" a line (HEAD goes with GET and is not listed).
int routes(const Config& config) {
  tavrel::ServerApp app({config, nullptr});
  const auto& router = app.router();
  const auto patterns = router.patterns();
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    for (auto verb : router.methods(i)) std::cout << boost::beast::http::to_string(verb) << " " << patterns[i] << "\n";
  }
  return 0;
}

int migrate(const Config& config) {
  tavrel::model::Store store(tavrel::model::StoreOptions{config.database_url, 1});
  store.migrate();
  std::cout << "The store is up to date." << std::endl;
  return 0;
}

int create_user(const Config& config, const std::vector<std::string>& args) {
  std::map<std::string, std::string> flags;
  if (!parse_flags(args, {"--email", "--name", "--role", "--teacher"}, flags)) return usage(2);
  // Stored as registration and the administrators' form store it (trimmed, lower case), so that the
  // sign-in page, the duplicate check and the user search find the account by any spelling of it.
  const std::string email = tavrel::auth::normalized_email(flags["--email"]);
  const std::string role = flags.count("--role") ? flags["--role"] : "STUDENT";
  if (email.empty()) {
    std::cerr << "--email is required\n";
    return 2;
  }
  if (!tavrel::api::is_valid_role(role)) {
    std::cerr << "--role must be STUDENT, TEACHER, PARENT or ADMIN\n";
    return 2;
  }
  const std::string password = read_password();
  if (password.size() < 6) {
    std::cerr << "The password must be at least 6 characters long\n";
    return 2;
  }
  tavrel::model::Store store(tavrel::model::StoreOptions{config.database_url, 1});
  store.migrate();
  if (store.user().find_by_email(email)) {
    std::cerr << "A user with this e-mail already exists\n";
    return 1;
  }
  std::optional<std::string> name;
  if (flags.count("--name") && !flags["--name"].empty()) name = flags["--name"];
  // Whoever runs the command acts as an administrator: they may make a teacher responsible for the student.
  std::optional<std::string> teacher_id;
  if (flags.count("--teacher")) {
    auto teacher = store.user().find_by_email(tavrel::auth::normalized_email(flags["--teacher"]));
    if (!teacher) teacher = store.user().find_by_email(flags["--teacher"]);
    if (role != "STUDENT" || !teacher || teacher->role != "TEACHER" || teacher->awaitingApproval) {
      std::cerr << "--teacher must name an approved teacher account, for a STUDENT\n";
      return 2;
    }
    teacher_id = teacher->id;
  }
  tavrel::auth::configure_password_cost(config.bcrypt_cost);
  auto user = tavrel::api::create_account(store, email, name, role, tavrel::auth::hash_password(password), teacher_id);
  std::cout << "Created " << role << " " << email << " (id " << user.id << ")" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string command = "serve";
  if (!args.empty() && args[0].rfind("--", 0) != 0) {
    command = args[0];
    args.erase(args.begin());
  }
  try {
    Config config = Config::from_env();
    if (command == "serve") return serve(config, args);
    if (command == "migrate") return migrate(config);
    if (command == "routes") return routes(config);
    if (command == "create-user") return create_user(config, args);
    if (command == "help" || command == "--help") return usage(0);
    std::cerr << "unknown command: " << command << "\n";
    return usage(2);
  } catch (const std::exception& e) {
    std::cerr << "tavrel-server: " << e.what() << std::endl;
    return 1;
  }
}
