/*
 * Starts a Python child process whose standard input and output are pipes to this one, and waits
 * in the constructor until it prints the port it listens on. That port then answers port() and
 * base_url(). The write end of the input pipe stays open while the child should run, and stop(),
 * also called by the destructor, closes it, asks the child to end and reaps it.
 */
#pragma once
// Runs tests/services/ollama_standin.py on a free loopback port for one test suite; stopped when the
// object goes away (and by the stand-in itself when this process dies, as its standard input closes).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef TAVREL_OLLAMA_STANDIN
#include "support/server_process.hpp"
#endif

namespace tavrel::testing {

class OllamaStandIn {
 public:
  // `args` are extra command-line options such as {"--api-key", "k", "--slow-seconds", "20"}.
  explicit OllamaStandIn(std::vector<std::string> args = {}) {
    std::vector<std::string> argv{python(), script(), "--port", "0", "--stop-on-stdin-close"};
    argv.insert(argv.end(), args.begin(), args.end());
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      // The child must drop its copy of the write end, or its standard input would not reach end
      // of file when the parent closes stdin_ or dies.
      close(in[1]);
      close(out[0]);
      std::vector<char*> c_args;
      for (auto& a : argv) c_args.push_back(a.data());
      c_args.push_back(nullptr);
      execvp(c_args[0], c_args.data());
      // Reached only when execvp fails. The parent then reads end of file, leaves the wait loop
      // and throws.
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    std::string seen;
    const std::string marker = "listening on 127.0.0.1:";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char buf[512];
      ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, static_cast<std::size_t>(n));
      // A read may stop in the middle of the number, so the port is parsed only once the newline
      // after the marker has arrived.
      auto at = seen.find(marker);
      auto end = at == std::string::npos ? at : seen.find('\n', at);
      if (end != std::string::npos) port_ = static_cast<std::uint16_t>(std::stoi(seen.substr(at + marker.size())));
    }
    close(out[0]);
    if (port_ == 0) {
      // The destructor does not run for an object whose constructor throws, so the child is
      // stopped here.
      stop();
      throw std::runtime_error("the Ollama stand-in did not start: " + seen);
    }
  }
  ~OllamaStandIn() { stop(); }
  OllamaStandIn(const OllamaStandIn&) = delete;
  OllamaStandIn& operator=(const OllamaStandIn&) = delete;

  std::uint16_t port() const { return port_; }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void stop() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waits up to 250 x 20 ms, about 5 seconds. If this loop reaped the child, the next waitpid
    // returns -1 instead of 0 and SIGKILL is skipped.
    for (int i = 0; i < 250 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

 private:
  // Test programs outside the HTTP tests name the script with TAVREL_OLLAMA_STANDIN.
  static std::string script() {
#ifdef TAVREL_OLLAMA_STANDIN
    return TAVREL_OLLAMA_STANDIN;
#else
    return ServerProcess::source_dir() + "/tests/services/ollama_standin.py";
#endif
  }
  static std::string python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

  pid_t pid_ = -1;
  int stdin_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace tavrel::testing
