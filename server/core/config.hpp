#pragma once
// Server settings, read once from the environment.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

struct Config {
  std::string host = "127.0.0.1";
  std::uint16_t port = 3000;
  std::string database_url = "file:./data/tavrel.db";
  std::string session_secret;
  std::string log_level = "info";
  std::string web_root = "web/dist";

  // Rate-limit store: Redis over HTTP (both KV_REST settings) or the Redis protocol (REDIS_URL).
  std::string kv_rest_api_url;
  std::string kv_rest_api_token;
  std::string redis_url;
  bool desktop_platform = false;  // DESKTOP_ENV_PLATFORM set at all: rate limiting off
  // Requests a client address may send a minute (RATE_LIMIT_PER_MINUTE, RATE_LIMIT_STRICT_PER_MINUTE);
  // 0: the limiter's own default.
  std::int64_t rate_limit_per_minute = 0;
  std::int64_t rate_limit_strict_per_minute = 0;

  // AI reply providers.
  std::string ollama_base_url = "http://127.0.0.1:11434";
  std::string openai_base_url = "https://api.openai.com/v1";
  std::string openai_api_key;
  int ai_timeout_seconds = 120;

  // HTTP limits and threads.
  std::size_t max_body_bytes = 1024 * 1024;
  std::size_t max_header_bytes = 16 * 1024;
  int header_timeout_seconds = 15;
  int body_timeout_seconds = 60;
  int idle_timeout_seconds = 75;
  int io_threads = 2;
  int worker_threads = 8;
  int worker_queue_limit = 512;  // requests waiting for a worker beyond this answer 503
  int bcrypt_threads = 2;        // password hashing runs on a small pool of its own
  int bcrypt_cost = 12;          // work factor of new password hashes
  int ai_threads = 16;           // outgoing AI calls run on a pool of their own
  int ai_calls_per_user = 2;     // AI calls one user may have in flight (beyond: 429)
  int ai_calls_per_address = 0;  // AI calls one client address may have running at once (0: half the threads)
  bool trust_proxy = false;  // honour X-Forwarded-Proto and the right-most X-Forwarded-For from a reverse proxy
  // Origins besides the server's own whose pages may change state and open sockets here:
  // PUBLIC_BASE_URL and the comma-separated ALLOWED_ORIGINS.
  std::vector<std::string> allowed_origins;

  // Host of the video conference service whose script and frame the pages may load (JITSI_HOST).
  std::string conference_host = "meet.jit.si";
  // A self-hosted conference service that admits only signed tokens: the application id and the shared
  // secret its tokens are signed with (JITSI_APP_ID, JITSI_APP_SECRET). Without both, no token is made.
  std::string conference_app_id;
  std::string conference_app_secret;

  // Lets a scraper off this machine read /metrics (METRICS_TOKEN, sent as a Bearer token); without
  // it only peers on this machine may.
  std::string metrics_token;

  // Reads every setting from the environment; throws std::invalid_argument on a malformed value.
  static Config from_env();
};

// The origin pages load the conference from: https, except for a service on this machine's loopback
// address (a local deployment or a test's stand-in), which is reached over plain http.
std::string conference_origin(std::string_view host);

// Returns the environment value or the fallback when unset.
std::string env_or(const char* name, const std::string& fallback);

}  // namespace tavrel
