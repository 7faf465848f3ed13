/*
 * Sends Redis commands over HTTP to a REST endpoint and turns the JSON answers into replies. The
 * constructor checks the URL and token, so a bad setting fails before any command is sent. Each
 * command is then one POST, and readAnswer either returns its result field or throws. Setup,
 * transport and server failures handled here all surface as RedisError.
 */
#include "redis/kv_rest_client.hpp"

#include <chrono>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/url/parse.hpp>

namespace tavrel::redis {

namespace {

constexpr std::uint64_t kMaxAnswerBytes = 4 * 1024 * 1024;

// Refuses a base URL the client can't use, when the server starts rather than at the first command.
void checkEndpoint(const std::string& text) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed) throw RedisError("KV_REST_API_URL is not a valid URL");
  if (parsed->scheme() != "https" && parsed->scheme() != "http") {
    throw RedisError("KV_REST_API_URL must start with http:// or https://");
  }
  if (parsed->host_address().empty()) throw RedisError("KV_REST_API_URL has no host");
}

// An error field wins whatever the status, so the server's own message is kept even when it comes
// with a 400. A result counts only with a 2xx status, and a result of JSON null is returned as a
// valid reply. A 502 with an HTML body ends as "answered HTTP 502".
Reply readAnswer(unsigned status, const std::string& text) {
  boost::system::error_code failed;
  // With an error code passed in, bad JSON doesn't throw, so the status can still decide the
  // message.
  auto body = boost::json::parse(text, failed);
  if (!failed && body.is_object()) {
    const auto& object = body.as_object();
    if (const auto* error = object.if_contains("error")) {
      throw RedisError(error->is_string() ? std::string(error->as_string()) : boost::json::serialize(*error));
    }
    if (status / 100 == 2) {
      if (const auto* result = object.if_contains("result")) return *result;
    }
  }
  if (status / 100 != 2) {
    throw RedisError("KV REST API answered HTTP " + std::to_string(status));
  }
  throw RedisError("KV REST API answer has no result");
}

}  // namespace

KvRestClient::KvRestClient(const std::string& url, std::string token, RedisTimeouts timeouts)
    : url_(url), token_(std::move(token)), timeouts_(timeouts) {
  checkEndpoint(url_);
  if (token_.empty()) throw RedisError("KV_REST_API_TOKEN is empty");
}

KvRestClient::~KvRestClient() = default;

Reply KvRestClient::command(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw RedisError("empty Redis command");
  boost::json::array words;
  // Every argument stays a JSON string, numbers too: SET, k, 5 is sent as ["SET","k","5"].
  for (const auto& argument : arguments) words.emplace_back(argument);

  // One deadline for the exchange: connecting (when no kept connection is free) and the command.
  net::OutgoingRequest request{.method = boost::beast::http::verb::post,
                               .url = url_,
                               .body = boost::json::serialize(words),
                               .headers = {{"Authorization", "Bearer " + token_}},
                               .deadline = std::chrono::steady_clock::now() + timeouts_.connect + timeouts_.command,
                               .max_body_bytes = kMaxAnswerBytes};
  try {
    auto response = net::send(request, nullptr, &connections_);
    return readAnswer(response.status, response.body);
  } catch (const net::OutgoingError& failure) {
    const bool timedOut = failure.kind() == net::OutgoingError::Kind::TimedOut;
    // A timeout doesn't tell whether the server ran the command, so a caller should repeat only
    // commands that can safely run twice.
    throw RedisError(std::string("KV REST API ") + (timedOut ? "timed out" : "unreachable: " + failure.detail()));
  }
}

}  // namespace tavrel::redis
