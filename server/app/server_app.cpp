#include "app/server_app.hpp"

#include <stdexcept>

#include "api/routes.hpp"
#include "api/services.hpp"
#include "app/store_user_directory.hpp"
#include "auth/auth_routes.hpp"
#include "auth/session.hpp"
#include "core/responses.hpp"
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
  services_ = std::make_unique<api::Services>(api::Services{options_.config, *store_, *sessions_});
  pipeline_ =
      std::make_unique<pipeline::RequestPipeline>(*sessions_, pipeline::make_rate_limit_check(config));
  if (!options_.assets) options_.assets = web::folder_source(config.web_root);
  static_files_ = std::make_unique<web::StaticFiles>(options_.assets);

  auth::register_auth_routes(router_, *sessions_);
  api::register_all(router_, *services_);

  http_ =
      std::make_unique<http::HttpServer>(config, [this](http::RequestContext& ctx) { return handle(ctx); });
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

http::Response ServerApp::handle(http::RequestContext& ctx) {
  const bool chained = pipeline::in_filter(ctx.path());
  if (chained) {
    if (auto early = pipeline_->before(ctx)) return std::move(*early);
  }
  http::Response res;
  if (auto routed = router_.dispatch(ctx)) {
    res = std::move(*routed);
  } else if (ctx.path() == "/api" || ctx.path().rfind("/api/", 0) == 0) {
    res = http::error_response(404, "Not found");
  } else if (ctx.method() == http::Verb::get || ctx.method() == http::Verb::head) {
    res = static_files_->serve(ctx);
  } else {
    res = http::empty_response(405);
  }
  if (chained) pipeline_->add_headers(ctx, res);
  logger().http("request", {{"method", std::string(ctx.request().method_string())},
                            {"path", ctx.path()},
                            {"status", res.result_int()}});
  return res;
}

}  // namespace tavrel
