/*
 * Builds the server settings from environment variables on top of the defaults in Config. Text is
 * taken as it stands, while numbers are parsed strictly and checked against a range, so a bad one
 * throws and from_env returns no Config. Thread counts without a setting follow the machine's
 * processor count. A separate helper picks the scheme for the conference host.
 */
#include "core/config.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace tavrel {

std::string env_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // A variable that is set but empty gives an empty string, not the fallback.
  return value ? std::string(value) : fallback;
}

namespace {

template <typename T>
T env_number(const char* name, T fallback, T min, T max) {
  const char* value = std::getenv(name);
  // For numbers, unlike env_or, empty counts as unset. The fallback is returned without a range
  // check.
  if (!value || !*value) return fallback;
  T parsed{};
  std::string_view text(value);
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The whole text must be a number: "80x" stops at the x and is refused, and so are a leading
  // space or plus sign.
  if (ec != std::errc{} || ptr != text.data() + text.size() || parsed < min || parsed > max) {
    throw std::invalid_argument(std::string(name) + " must be a number between " + std::to_string(min) +
                                " and " + std::to_string(max));
  }
  return parsed;
}

bool env_flag(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return false;
  std::string v(value);
  // Only these four spellings, matched exactly, mean off; any other value turns the flag on.
  return !(v.empty() || v == "0" || v == "false" || v == "no");
}

}  // namespace

Config Config::from_env() {
  Config c;
  c.host = env_or("HOST", c.host);
  c.port = env_number<std::uint16_t>("PORT", c.port, 0, 65535);
  c.database_url = env_or("DATABASE_URL", c.database_url);
  // Needed because env_or passes an empty DATABASE_URL through.
  if (c.database_url.empty()) c.database_url = "file:./data/tavrel.db";
  c.session_secret = env_or("SESSION_SECRET", "");
  c.log_level = env_or("LOG_LEVEL", c.log_level);
  c.web_root = env_or("WEB_ROOT", c.web_root);
  c.kv_rest_api_url = env_or("KV_REST_API_URL", "");
  c.kv_rest_api_token = env_or("KV_REST_API_TOKEN", "");
  c.redis_url = env_or("REDIS_URL", "");
  c.desktop_platform = std::getenv("DESKTOP_ENV_PLATFORM") != nullptr;
  // The fallback 0 lies outside the range on purpose: it means unset, and writing 0 in the
  // environment throws.
  c.rate_limit_per_minute = env_number<std::int64_t>("RATE_LIMIT_PER_MINUTE", 0, 1, 1'000'000'000);
  c.rate_limit_strict_per_minute = env_number<std::int64_t>("RATE_LIMIT_STRICT_PER_MINUTE", 0, 1, 1'000'000'000);
  c.ollama_base_url = env_or("OLLAMA_BASE_URL", c.ollama_base_url);
  c.openai_base_url = env_or("OPENAI_BASE_URL", c.openai_base_url);
  c.openai_api_key = env_or("OPENAI_API_KEY", "");
  c.ai_timeout_seconds = env_number("AI_TIMEOUT_SECONDS", c.ai_timeout_seconds, 1, 3600);
  c.max_body_bytes = env_number<std::size_t>("MAX_BODY_BYTES", c.max_body_bytes, 1024, 1ull << 30);
  // hardware_concurrency may return 0 when the count is unknown. With 16 processors the defaults
  // below are 4 I/O, 32 worker and 2 bcrypt threads; with 2 they are 2, 8 and 2.
  const int hw = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  c.io_threads = env_number("IO_THREADS", std::min(hw, 4), 1, 64);
  c.worker_threads = env_number("WORKER_THREADS", std::max(8, 2 * hw), 1, 256);
  c.worker_queue_limit = env_number("WORKER_QUEUE_LIMIT", c.worker_queue_limit, 0, 1 << 20);
  c.bcrypt_threads = env_number("BCRYPT_THREADS", std::min(hw, 2), 1, 64);
  c.bcrypt_cost = env_number("BCRYPT_COST", c.bcrypt_cost, 4, 31);
  c.ai_threads = env_number("AI_THREADS", c.ai_threads, 1, 1024);
  c.ai_calls_per_user = env_number("AI_CALLS_PER_USER", c.ai_calls_per_user, 1, 100);
  c.ai_calls_per_address = env_number("AI_CALLS_PER_ADDRESS", c.ai_calls_per_address, 0, 1024);
  c.trust_proxy = env_flag("TRUST_PROXY");
  c.metrics_token = env_or("METRICS_TOKEN", "");
  // Joined so that one loop handles both settings; if both are unset, the lone comma gives two
  // empty entries, which are dropped.
  std::string origins = env_or("PUBLIC_BASE_URL", "") + "," + env_or("ALLOWED_ORIGINS", "");
  for (std::size_t start = 0; start <= origins.size();) {
    auto end = origins.find(',', start);
    if (end == std::string::npos) end = origins.size();
    std::string entry = origins.substr(start, end - start);
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '/')) entry.pop_back();
    while (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
    // Spaces and trailing slashes are gone by now, so "a/ , b" yields "a" and "b". Browsers send
    // an Origin without a trailing slash.
    if (!entry.empty()) c.allowed_origins.push_back(entry);
    start = end + 1;
  }
  c.conference_host = env_or("JITSI_HOST", c.conference_host);
  c.conference_app_id = env_or("JITSI_APP_ID", "");
  c.conference_app_secret = env_or("JITSI_APP_SECRET", "");
  return c;
}

std::string conference_origin(std::string_view host) {
  // Cuts the port at the last colon for the comparison only: "localhost:8443" is compared as
  // "localhost", but the result keeps the port.
  const auto name = host.substr(0, host.rfind(':') == std::string_view::npos ? host.size() : host.rfind(':'));
  const bool loopback = name == "localhost" || name == "127.0.0.1";
  return (loopback ? "http://" : "https://") + std::string(host);
}

}  // namespace tavrel
