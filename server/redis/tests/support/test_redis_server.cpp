/*
 * Runs a throwaway Redis server for the test process through a shell script, whose output on
 * "start" is taken as the server's address.
 */
#include "test_redis_server.hpp"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace tavrel::testing {

namespace {

const std::string kScript = std::string(TAVREL_SOURCE_DIR) + "/tests/services/redis.sh";

std::string runScript(const std::string& instance, const char* action) {
  // The single quotes keep a path with spaces together as one shell word.
  const std::string commandLine = "TAVREL_SERVICE_INSTANCE='" + instance + "' '" + kScript + "' " + action;
  FILE* pipe = ::popen(commandLine.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("can't run " + kScript);
  std::string output;
  std::array<char, 256> chunk{};
  while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr) output += chunk.data();
  const int status = ::pclose(pipe);
  // pclose gives the script's exit status, so it is known only after all output has been read.
  if (status != 0) throw std::runtime_error(kScript + " " + action + " failed");
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

}  // namespace

// The process id keeps test programs that run at the same time on separate instances.
TestRedisServer::TestRedisServer() : instance_("gtest-" + std::to_string(::getpid())) {
  url_ = runScript(instance_, "start");
}

TestRedisServer::~TestRedisServer() {
  // An exception leaving a destructor would end the process, so a failed stop is ignored.
  try {
    runScript(instance_, "stop");
  } catch (...) {
  }
}

TestRedisServer& TestRedisServer::shared() {
  // Built on the first call, even when several threads make it at once, and destroyed at process
  // exit, which stops the server.
  static TestRedisServer server;
  return server;
}

}  // namespace tavrel::testing
