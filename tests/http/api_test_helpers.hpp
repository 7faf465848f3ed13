#pragma once
// For the API tests that seed rows no endpoint writes: a server with its store opened beside it (the
// SQLite file, or the PostgreSQL database ServerProcess made for it), signed-in clients per account
// name, and small readers for answers.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <map>
#include <random>
#include <memory>
#include <string>

#include <boost/json.hpp>

#include "model/account_state.hpp"
#include "model/store.hpp"
#include "support/http_client.hpp"
#include "support/server_process.hpp"

namespace tavrel::testing {

inline unsigned status_of(const http::Response& res) { return res.result_int(); }

inline boost::json::value body_of(const http::Response& res) { return HttpClient::json(res); }

// The `error` text of an error answer, or "" when there is none.
inline std::string error_text(const http::Response& res) {
  auto value = HttpClient::json(res);
  if (!value.is_object() || !value.as_object().contains("error")) return "";
  const auto& error = value.as_object().at("error");
  return error.is_string() ? std::string(error.get_string()) : boost::json::serialize(error);
}

inline std::string text_of(const boost::json::value& v, std::string_view key) {
  return std::string(v.at(key).as_string());
}

// A running server, its store, and accounts signed in by name.
class SeededServer {
 public:
  explicit SeededServer(ServerOptions options = {})
      : server_(std::make_unique<ServerProcess>(std::move(options))),
        store_(std::make_unique<model::Store>(model::StoreOptions{server_->database_url(), 2})) {}

  // Creates the account (once) and returns a client signed in as it.
  HttpClient& as(const std::string& name, const std::string& role = "STUDENT") {
    auto it = clients_.find(name);
    if (it != clients_.end()) return *it->second;
    const std::string email = email_of(name);
    server_->create_user(email, "password-" + name, role, name);
    auto client = std::make_unique<HttpClient>(server_->port());
    if (!client->sign_in(email, "password-" + name)) throw std::runtime_error("sign-in failed for " + name);
    return *clients_.emplace(name, std::move(client)).first->second;
  }

  HttpClient anonymous() const { return HttpClient(server_->port()); }

  std::string id_of(const std::string& name) const {
    // The server stores an address trimmed and in lower case; the fixtures sign in with it as written.
    std::string email = email_of(name);
    for (char& c : email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto user = store_->user().find_by_email(email);
    if (!user) throw std::runtime_error("no account " + name);
    return user->id;
  }

  ServerProcess& server() { return *server_; }
  model::Store& store() { return *store_; }

 private:
  // Unique per run and per server, so servers sharing one store never create an account twice.
  std::string email_of(const std::string& name) const {
    static const std::string run = std::to_string(std::random_device{}() % 1000000);
    return name + "-" + run + "-" + std::to_string(instance_) + "@example.com";
  }
  static int next_instance() {
    static std::atomic<int> counter{0};
    return ++counter;
  }

  const int instance_ = next_instance();
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<model::Store> store_;
  std::map<std::string, std::unique_ptr<HttpClient>> clients_;
};

// What an administrator would set: cloud AI models on, with `daily_quota` calls per user and day.
inline void allow_cloud_ai(SeededServer& world, int daily_quota = 1000) {
  model::set_platform_setting(world.store().database(), "ai.cloudModelsEnabled", "true");
  model::set_platform_setting(world.store().database(), "ai.cloudDailyQuota", std::to_string(daily_quota));
}

// A test suite sharing one SeededServer, started before its first test and stopped after its last.
class SeededSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { world_ = std::make_unique<SeededServer>(); }
  static void TearDownTestSuite() { world_.reset(); }
  static SeededServer& world() { return *world_; }

 private:
  static inline std::unique_ptr<SeededServer> world_;
};

}  // namespace tavrel::testing
