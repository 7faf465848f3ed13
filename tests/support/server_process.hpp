#pragma once
// Runs the real tavrel-server binary for a test: a temporary working folder, a fresh SQLite store,
// a free loopback port; stopped (SIGTERM) and cleaned up when the object goes away.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tavrel::testing {

struct ServerOptions {
  std::map<std::string, std::string> env;  // added to (or overriding) the defaults below
  bool admin_switch = false;               // create .admin/.enabled in the working folder
  int max_open_files = 0;                  // > 0: the server's limit of open files (RLIMIT_NOFILE)
};

class ServerProcess {
 public:
  explicit ServerProcess(ServerOptions options = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::uint16_t port() const { return port_; }
  const std::filesystem::path& workdir() const { return workdir_; }
  const std::string& database_url() const { return database_url_; }
  // Sends SIGTERM and waits; returns the exit status.
  int stop(std::chrono::seconds timeout = std::chrono::seconds(20));
  // Runs `tavrel-server <args>` with the same environment and folder, feeding `input` on stdin.
  // Returns the exit status; the combined output goes to `output`.
  int run_command(const std::string& args, const std::string& input, std::string* output = nullptr) const;
  // The same with the arguments given one by one (they may hold blanks).
  int run_command(const std::vector<std::string>& args, const std::string& input,
                  std::string* output = nullptr) const;
  // Creates an account through the command line.
  void create_user(const std::string& email, const std::string& password, const std::string& role,
                   const std::string& name = "Test User") const;
  std::string read_log(const std::string& relative_path) const;

  static std::string binary();
  static std::string source_dir();

 private:
  // With TAVREL_TEST_PG_URL set, each server gets a database of its own on that PostgreSQL server.
  void create_postgres_database(const std::string& admin_url);
  void drop_postgres_database();

  std::map<std::string, std::string> env_;
  std::string pg_admin_url_;
  std::string pg_database_;
  std::filesystem::path workdir_;
  std::string database_url_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace tavrel::testing
