#pragma once
// The running server: store, sessions, request chain, router, web client and HTTP listener, wired together.
// tavrel-server runs one; the desktop shell runs one in-process.
#include <cstdint>
#include <memory>

#include "core/config.hpp"
#include "core/http_server.hpp"
#include "app/request_flow.hpp"
#include "core/router.hpp"
#include "web/static_files.hpp"

namespace tavrel {

namespace domain {
class ParameterFitting;
}
namespace model {
class Store;
}
namespace auth {
class SessionService;
}
namespace pipeline {
class RequestPipeline;
}
namespace api {
struct Services;
class AnswerCache;
}
namespace ai {
class AiCalls;
class UserSettingsService;
}
namespace settings {
class PlatformSettings;
}
namespace realtime {
class RealtimeService;
}

struct AppOptions {
  Config config;
  // Where the web client's files come from; null means the folder named by config.web_root.
  std::shared_ptr<web::AssetSource> assets;
};

class ServerApp {
 public:
  // Opens and migrates the store; throws std::runtime_error with a readable message when a setting is
  // missing or the store cannot be opened.
  explicit ServerApp(AppOptions options);
  ~ServerApp();

  // Binds config.host:config.port (port 0: any free port) and starts serving; returns the bound port.
  std::uint16_t start();
  // Stops accepting, finishes in-flight requests and closes the store.
  void stop();
  std::uint16_t port() const { return port_; }

  const Config& config() const { return options_.config; }
  model::Store& store() { return *store_; }
  http::HttpServer& http_server() { return *http_; }
  const http::Router& router() const { return router_; }

 private:
  AppOptions options_;
  std::unique_ptr<model::Store> store_;
  std::unique_ptr<domain::ParameterFitting> fitting_;  // stopped before the store closes
  std::unique_ptr<settings::PlatformSettings> settings_;
  std::unique_ptr<auth::SessionService> sessions_;
  std::unique_ptr<api::AnswerCache> answers_;
  std::unique_ptr<ai::AiCalls> ai_calls_;
  std::unique_ptr<ai::UserSettingsService> ai_user_settings_;
  std::unique_ptr<api::Services> services_;
  std::unique_ptr<pipeline::RequestPipeline> pipeline_;
  std::unique_ptr<web::StaticFiles> static_files_;
  http::Router router_;
  std::unique_ptr<RequestFlow> flow_;
  std::unique_ptr<http::HttpServer> http_;
  std::unique_ptr<realtime::RealtimeService> realtime_;
  std::uint16_t port_ = 0;
  bool started_ = false;
};

}  // namespace tavrel
