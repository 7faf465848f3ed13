/*
 * Builds the whole server in one constructor, then starts and stops it. Construction follows
 * dependency order: the store comes first, then the services that use it, the request chain, the
 * routes, the request flow, the HTTP server and the real-time service. Requests enter through two
 * handlers on the HTTP server, both of which pass them to the request flow. Some callbacks capture
 * `this` and read members that are set later in the constructor, so they must not run before it
 * has finished.
 */
#include "app/server_app.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "ai/ai_calls.hpp"
#include "ai/user_settings.hpp"
#include "api/routes.hpp"
#include "api/services.hpp"
#include "app/metrics_page.hpp"
#include "app/store_cloud_policy.hpp"
#include "app/store_user_directory.hpp"
#include "app/upload_admission.hpp"
#include "auth/auth_routes.hpp"
#include "auth/session.hpp"
#include "auth/password.hpp"
#include "core/upload_settings.hpp"
#include "domain/parameter_fitting.hpp"
#include "logging/logger.hpp"
#include "model/store.hpp"
#include "pipeline/pipeline.hpp"
#include "pipeline/rate_limit_check.hpp"
#include "realtime/portal/realtime_service.hpp"
#include "redis/redis_client.hpp"

namespace tavrel {

// The members are declared in an order that matters as well: they are destroyed in reverse, so
// realtime_ goes before http_, and both go before the store.
ServerApp::ServerApp(AppOptions options)
    : options_(std::move(options)) {
  const Config& config = options_.config;
  // Checked before the store is opened, so a start without the secret leaves the database
  // untouched.
  if (config.session_secret.empty()) {
    throw std::runtime_error(
        "SESSION_SECRET is missing: the session secret must be set to start the server "
        "(for example: export SESSION_SECRET=$(head -c 48 /dev/urandom | base64))");
  }
  store_ = std::make_unique<model::Store>(
      model::StoreOptions{config.database_url, static_cast<std::size_t>(config.worker_threads)});
  // The schema must be up to date before the services below use the store.
  store_->migrate();
  auth::configure_password_pool(static_cast<std::size_t>(config.bcrypt_threads));
  auth::configure_password_cost(config.bcrypt_cost);
  settings_ = std::make_unique<settings::PlatformSettings>(*store_, settings::SettingsDefaults::from_env(),
                                                           config.session_secret);
  sessions_ = std::make_unique<auth::SessionService>(config.session_secret,
                                                     std::make_shared<StoreUserDirectory>(*store_, *settings_));
  answers_ = std::make_unique<api::AnswerCache>();
  auto ai_settings = ai::ProviderSettings::from(config);
  // Has to be set before ai_settings is moved into the reply provider on the next statement.
  ai_settings.cloud_policy = std::make_shared<StoreCloudPolicy>(*store_);
  ai_calls_ = std::make_unique<ai::AiCalls>(ai::make_reply_provider(std::move(ai_settings)),
                                            ai::CallLimits::from(config));
  ai_user_settings_ = std::make_unique<ai::UserSettingsService>(config, *store_);
  // Everything passed here is dereferenced, so each of these members must already have been made.
  services_ = std::make_unique<api::Services>(api::Services{options_.config, *store_, *sessions_, *answers_,
                                                            *ai_calls_, *ai_user_settings_, *settings_});
  if (!pipeline::is_valid_conference_host(config.conference_host)) {
    throw std::runtime_error("JITSI_HOST must be a bare host name such as meet.example.org");
  }
  pipeline_ = std::make_unique<pipeline::RequestPipeline>(*sessions_, pipeline::make_rate_limit_check(config),
                                                          ".admin/.enabled", config.conference_host);
  // Filled in afterwards because the chain is made later than services_; the lambda looks
  // pipeline_ up at each call.
  services_->administration_on = [this] { return pipeline_->admin_switch_on(); };
  fitting_ = std::make_unique<domain::ParameterFitting>(*store_);
  // A plain pointer: fitting_ keeps the ownership, and is declared before services_ so that it
  // outlives it.
  services_->fitting = fitting_.get();
  // Files supplied by the caller take precedence; the folder is only the fallback.
  if (!options_.assets) options_.assets = web::folder_source(config.web_root);
  static_files_ = std::make_unique<web::StaticFiles>(options_.assets);

  auth::register_auth_routes(
      router_, *sessions_,
      redis::makeRedisClient(redis::RedisSettings{config.kv_rest_api_url, config.kv_rest_api_token, config.redis_url}));
  api::register_all(router_, *services_);
  // flow_, http_ and realtime_ are still null when this route is registered. That works because
  // the handler reads them on each request, and requests arrive only after start().
  router_.route("/metrics").get([this](http::RequestContext& ctx) {
    const Config& c = options_.config;
    return metrics_answer(ctx, c.metrics_token,
                          MetricsSources{.requests = flow_->metrics(),
                                         .worker_load = [this] { return http_->worker_load(); },
                                         .worker_threads = static_cast<std::size_t>(c.worker_threads),
                                         .worker_queue_limit = static_cast<std::size_t>(c.worker_queue_limit),
                                         .realtime_sessions = [this] { return realtime_->session_count(); },
                                         .store_pool_size = static_cast<std::size_t>(std::max(1, c.worker_threads))});
  });

  // Made after all routes are registered, because its metrics table is built from the router's
  // patterns at this point; a route added later would be counted as "other".
  flow_ = std::make_unique<RequestFlow>(*pipeline_, router_, *static_files_, pipeline::rate_limits_counted(config),
                                        http::OriginPolicy(config.allowed_origins));
  http_ = std::make_unique<http::HttpServer>(config,
                                             [this](http::RequestContext& ctx) { return flow_->handle(ctx); });
  http_->set_quick_handler([this](http::RequestContext& ctx) { return flow_->quick(ctx); });
  const auto& uploads = UploadSettings::current();
  // The admission limit is the larger of the two settings: with 50 MB for uploads and 10 MB for
  // bodies it is 50 MB. The lambda below shares ownership, so the object lives as long as the
  // handler.
  auto admission = std::make_shared<UploadAdmission>(*sessions_, router_, std::max(uploads.max_bytes, config.max_body_bytes),
                                                     uploads.uploads_per_address, uploads.folder);
  http_->set_body_admitter([admission](http::RequestContext& ctx) { return admission->admit(ctx); });
  // Comes last because it needs the finished HTTP server.
  realtime_ = std::make_unique<realtime::RealtimeService>(*http_, *store_, *sessions_,
                                                          realtime::RealtimeSettings::from_env(config));
}

// Does nothing more than destroy the members when the server was never started or has already been
// stopped.
ServerApp::~ServerApp() {
  stop();
}

std::uint16_t ServerApp::start() {
  // Started ahead of the listener, so that real-time service is running before the first client
  // can connect.
  realtime_->start();
  // Keeps the port actually bound, which differs from the configured one when that is 0.
  port_ = http_->listen(options_.config.host, options_.config.port);
  http_->start();
  started_ = true;
  logger().info("Server listening", {{"host", options_.config.host}, {"port", port_}});
  return port_;
}

void ServerApp::stop() {
  // Makes repeated calls harmless, such as an explicit stop() followed by the destructor.
  if (!started_) return;
  started_ = false;
  // AI calls may wait long for a model: cancel them, so that their requests end now.
  ai_calls_->shutdown();
  http_->stop();
  realtime_->stop();
  logger().info("Server stopped");
  // Last, so that the line above is written out too.
  logger().flush();
}

}  // namespace tavrel
