/*
 * Runs the server binary as a child process in a temporary folder and cleans up after it. The
 * constructor settles the environment, starts "serve" on a port the system picks, and reads the
 * output until that port is announced. Commands run later get the same folder and environment, so
 * a user they create lands in the database the server was pointed at. On destruction the server
 * stops first, and only then are its PostgreSQL database, if there is one, and its folder removed.
 */
#include "support/server_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace tavrel::testing {

namespace fs = std::filesystem;

namespace {

// Merges through a map, so each name appears once and extra has the last word. A LOG_LEVEL from
// the shell, for example, is dropped even when extra has none, while PATH passes through.
std::vector<std::string> env_list(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // The test's settings win over whatever the developer's shell has.
  for (const char* name : {"DATABASE_URL", "KV_REST_API_URL", "KV_REST_API_TOKEN", "REDIS_URL",
                           "DESKTOP_ENV_PLATFORM", "PORT", "HOST", "LOG_LEVEL", "WEB_ROOT"}) {
    all.erase(name);
  }
  for (auto& [k, v] : extra) all[k] = v;
  std::vector<std::string> out;
  for (auto& [k, v] : all) out.push_back(k + "=" + v);
  return out;
}

// fork + exec with the given environment, folder and standard streams.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& dir,
            int stdin_fd, int stdout_fd, int max_open_files = 0) {
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // From here to execve this is the forked child. It leaves with _exit, because exit would run
    // the test program's exit handlers and flush its copied buffers a second time.
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (max_open_files > 0) {
      // Sets the hard limit along with the soft one, so an unprivileged server cannot raise it
      // again.
      const rlimit limit{static_cast<rlim_t>(max_open_files), static_cast<rlim_t>(max_open_files)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(127);
    }
    dup2(stdin_fd, 0);
    dup2(stdout_fd, 1);
    dup2(stdout_fd, 2);
    // execve needs arrays of pointers ending in null. The pointers refer to the strings in argv
    // and env, which stay alive until the process image is replaced.
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// The port of the server's "listening on" line once the whole line is in `output`, else 0.
std::uint16_t announced_port(const std::string& output) {
  static constexpr std::string_view kLine = "listening on http://127.0.0.1:";
  // Gets all output so far after each read, which may end in the middle of the number. With "…:40"
  // it returns 0, since no newline follows the digits; once "321\n" has arrived it returns 40321.
  // Limiting the digits to five also keeps stoul from overflowing.
  for (auto at = output.find(kLine); at != std::string::npos; at = output.find(kLine, at + 1)) {
    const auto start = at + kLine.size();
    const auto end = output.find_first_not_of("0123456789", start);
    if (end == std::string::npos || end == start || output[end] != '\n' || end - start > 5) continue;
    const auto port = std::stoul(output.substr(start, end - start));
    if (port > 0 && port <= 65535) return static_cast<std::uint16_t>(port);
  }
  return 0;
}

}  // namespace

std::string ServerProcess::binary() {
  // The sanitizer stage runs these tests against the server of its own build.
  if (const char* other = std::getenv("TAVREL_TEST_SERVER_BIN"); other && *other) return other;
  return TAVREL_SERVER_BIN;
}
std::string ServerProcess::source_dir() {
  return TAVREL_SOURCE_DIR;
}

ServerProcess::ServerProcess(ServerOptions options) {
  std::random_device rd;
  workdir_ =
      fs::temp_directory_path() / ("tavrel-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  fs::create_directories(workdir_);
  if (options.admin_switch) {
    fs::create_directories(workdir_ / ".admin");
    std::ofstream(workdir_ / ".admin" / ".enabled") << "";
  }
  database_url_ = "file:" + (workdir_ / "tavrel.db").string();
  // Replaces database_url_, so it has to come before env_ is filled from it.
  if (const char* pg = std::getenv("TAVREL_TEST_PG_URL"); pg && *pg) create_postgres_database(pg);
  env_ = {{"SESSION_SECRET", "test-session-secret-0123456789abcdef0123456789"},
          {"DATABASE_URL", database_url_},
          {"HOME", workdir_.string()},
          {"WEB_ROOT", (workdir_ / "web").string()},
          {"LOG_LEVEL", "debug"},
          // Test accounts need no costly hashes; the default cost is checked by the password tests.
          {"BCRYPT_COST", "4"}};
  // Applied last, so a test can override each default above. The result stays in env_, which
  // run_command uses as well.
  for (auto& [k, v] : options.env) env_[k] = v;
  fs::create_directories(workdir_ / "web");
  std::ofstream(workdir_ / "web" / "index.html") << "<!doctype html><title>tavrel</title>";

  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  int devnull = open("/dev/null", O_RDONLY);
  pid_ = spawn({binary(), "serve", "--host", "127.0.0.1", "--port", "0"}, env_list(env_), workdir_, devnull,
               out[1], options.max_open_files);
  close(devnull);
  // With the parent's copy of the write end still open, a server that dies would never show as end
  // of file: the loop below would wait out its deadline and the draining thread would never
  // finish.
  close(out[1]);

  // Wait for "listening on http://127.0.0.1:PORT"; keep draining the pipe afterwards so the server never
  // blocks.
  std::string seen;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    // The short wait lets the loop check its deadline even when the server prints nothing.
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[4096];
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
    port_ = announced_port(seen);
  }
  // The thread has its own copy of the descriptor and touches no member, so it may outlive this
  // object. It ends when the server's side of the pipe closes.
  std::thread([fd = out[0]] {
    char buf[4096];
    while (read(fd, buf, sizeof buf) > 0) {
    }
    close(fd);
  }).detach();
  // No destructor follows a throwing constructor, so the child must be stopped here.
  if (port_ == 0) {
    stop();
    throw std::runtime_error("tavrel-server did not start: " + seen);
  }
}

ServerProcess::~ServerProcess() {
  stop();
  drop_postgres_database();
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(workdir_, ec);
}

// Asks with SIGTERM and turns to SIGKILL when the timeout has passed. The result is the exit code,
// or 128 plus the signal number, so a forced stop gives 128 + 9 = 137. Resetting pid_ makes a
// second call return 0 and keeps it from signalling a process that has since got the same number.
int ServerProcess::stop(std::chrono::seconds timeout) {
  if (pid_ <= 0) return 0;
  kill(pid_, SIGTERM);
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Splits at whitespace and knows no quotes; an argument containing a space needs the vector
// overload, as the name in create_user does.
int ServerProcess::run_command(const std::string& args, const std::string& input, std::string* output) const {
  std::vector<std::string> words_of_args;
  std::istringstream words(args);
  for (std::string w; words >> w;) words_of_args.push_back(w);
  return run_command(words_of_args, input, output);
}

int ServerProcess::run_command(const std::vector<std::string>& args, const std::string& input,
                               std::string* output) const {
  std::vector<std::string> argv{binary()};
  argv.insert(argv.end(), args.begin(), args.end());
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = spawn(argv, env_list(env_), workdir_, in[0], out[1]);
  close(in[0]);
  close(out[1]);
  // The input is written before any output is read, so it must fit in the pipe's buffer unless the
  // command reads it meanwhile.
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
  }
  close(in[1]);
  std::string text;
  char buf[4096];
  // Reads to the end before waiting: a command with more output than the pipe holds would block on
  // writing, and waitpid would then never return.
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ServerProcess::create_user(const std::string& email, const std::string& password,
                                const std::string& role, const std::string& name) const {
  std::string out;
  int status =
      run_command({"create-user", "--email", email, "--name", name, "--role", role}, password + "\n", &out);
  if (status != 0) throw std::runtime_error("create-user failed: " + out);
}

namespace {

int run_psql(const std::string& url, const std::string& sql) {
  // Opened for both directions, since one descriptor serves as input and output. What psql prints
  // is lost; the exit status is the whole result.
  int devnull = open("/dev/null", O_RDWR);
  pid_t pid = spawn({"/usr/bin/psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", url, "-c", sql}, env_list({}),
                    fs::temp_directory_path(), devnull, devnull);
  close(devnull);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void ServerProcess::create_postgres_database(const std::string& admin_url) {
  std::random_device rd;
  // Only lower-case letters, digits and underscores, so the name can go into SQL unquoted.
  pg_database_ = "tavrel_t" + std::to_string(getpid()) + "_" + std::to_string(rd() % 1000000);
  pg_admin_url_ = admin_url;
  if (run_psql(admin_url, "CREATE DATABASE " + pg_database_) != 0) {
    throw std::runtime_error("could not create a PostgreSQL test database");
  }
  // Swaps whatever follows the last slash: a URL ending in "/postgres" then ends in
  // "/tavrel_t812_40417".
  auto slash = admin_url.rfind('/');
  database_url_ = admin_url.substr(0, slash + 1) + pg_database_;
}

void ServerProcess::drop_postgres_database() {
  if (pg_database_.empty()) return;
  // FORCE ends sessions still open on the database, which would otherwise make the drop fail. It
  // connects through the admin URL because PostgreSQL cannot drop the database a session is using.
  run_psql(pg_admin_url_, "DROP DATABASE IF EXISTS " + pg_database_ + " WITH (FORCE)");
  pg_database_.clear();
}

// A file that does not exist gives "", the same as an empty one.
std::string ServerProcess::read_log(const std::string& relative_path) const {
  std::ifstream in(workdir_ / relative_path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tavrel::testing
