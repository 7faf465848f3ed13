#include "app/server_app.hpp"

#include <stdexcept>

#include "api/routes.hpp"
#include "api/services.hpp"
#include "app/store_user_directory.hpp"
#include "auth/auth_routes.hpp"
#include "auth/session.hpp"
#include "logging/logger.hpp"
#include "model/store.hpp"
#include "pipeline/pipeline.hpp"
#include "pipeline/rate_limit_check.hpp"
#include "realtime/portal/realtime_service.hpp"

namespace tavrel {

ServerApp::ServerApp(AppOptions options) : options_(std::move(options)) {
  const Config& config = options_.config;
  if (config.session_secret.empty()) {
    throw std::runtime_error(
        "SESSION_SECRET is missing: the session secret must be set to start the server "
        "(for example: export SESSION_SECRET=$(head -c 48 /dev/urandom | base64))");
  }
  store_ = std::make_unique<model::Store>(
      model::StoreOptions{config.database_url, static_cast<std::size_t>(config.worker_threads)});
  store_->migrate();
  sessions_ = std::make_unique<auth::SessionService>(config.session_secret,
                                                     std::make_shared<StoreUserDirectory>(*store_));
  answers_ = std::make_unique<api::AnswerCache>();
  services_ = std::make_unique<api::Services>(api::Services{options_.config, *store_, *sessions_, *answers_});
  pipeline_ =
      std::make_unique<pipeline::RequestPipeline>(*sessions_, pipeline::make_rate_limit_check(config));
  if (!options_.assets) options_.assets = web::folder_source(config.web_root);
  static_files_ = std::make_unique<web::StaticFiles>(options_.assets);

  auth::register_auth_routes(router_, *sessions_);
  api::register_all(router_, *services_);

  flow_ = std::make_unique<RequestFlow>(*pipeline_, router_, *static_files_, pipeline::rate_limits_counted(config));
  http_ = std::make_unique<http::HttpServer>(config,
                                             [this](http::RequestContext& ctx) { return flow_->handle(ctx); });
  http_->set_quick_handler([this](http::RequestContext& ctx) { return flow_->quick(ctx); });
  realtime_ = std::make_unique<realtime::RealtimeService>(*http_, *store_, *sessions_,
                                                          realtime::RealtimeSettings::from_env(config));
}

ServerApp::~ServerApp() {
  stop();
}

std::uint16_t ServerApp::start() {
  realtime_->start();
  port_ = http_->listen(options_.config.host, options_.config.port);
  http_->start();
  started_ = true;
  logger().info("Server listening", {{"host", options_.config.host}, {"port", port_}});
  return port_;
}

void ServerApp::stop() {
  if (!started_) return;
  started_ = false;
  http_->stop();
  realtime_->stop();
  logger().info("Server stopped");
  logger().flush();
}

}  // namespace tavrel
