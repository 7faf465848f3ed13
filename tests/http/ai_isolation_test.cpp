// AI calls that hang must stall nobody else: with two worker threads and a model that never
// answers, health checks and sign-ins still answer while AI calls hang; one user cannot hold more
// than a few AI calls; a client that goes away frees its call.
#include <chrono>
#include <thread>

#include "api_test_helpers.hpp"
#include "ollama_standin_process.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::array;
using boost::json::object;

namespace {

constexpr int kCallsPerUser = 2;

class AiIsolation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // "standin-slow" answers after an hour: for these tests, never.
    standin_ = new OllamaStandIn({"--slow-seconds", "3600"});
    ServerOptions options;
    options.env = {{"OLLAMA_BASE_URL", standin_->base_url()},
                   {"AI_TIMEOUT_SECONDS", "3000"},
                   {"WORKER_THREADS", "2"},
                   {"AI_CALLS_PER_USER", std::to_string(kCallsPerUser)}};
    world_ = new SeededServer(options);
  }
  static void TearDownTestSuite() {
    delete world_;  // stopping the server ends the calls still hanging
    delete standin_;
    world_ = nullptr;
    standin_ = nullptr;
  }
  static SeededServer& world() { return *world_; }

  static std::string chat_body(const std::string& model) {
    return boost::json::serialize(
        object{{"model", model}, {"messages", array{object{{"role", "user"}, {"content", "Hello?"}}}}});
  }

  static std::unique_ptr<PendingRequest> hanging_chat(const HttpClient& client) {
    return std::make_unique<PendingRequest>(
        client, http::Verb::post, "/api/ai/chat", chat_body("standin-slow"),
        std::map<std::string, std::string>{{"Content-Type", "application/json"}});
  }

  // Chat requests the stand-in has received so far (they hang there).
  static std::size_t chats_at_standin() {
    HttpClient client(standin_->port());
    const boost::json::value requests = body_of(client.get("/_standin/requests"));
    std::size_t seen = 0;
    for (auto& entry : requests.as_array()) {
      if (entry.at("path") == "/api/chat") ++seen;
    }
    return seen;
  }

  // Waits until the stand-in has received `count` chat requests in all.
  static void await_chats_at_standin(std::size_t count) {
    for (int i = 0; i < 6000; ++i) {
      if (chats_at_standin() >= count) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FAIL() << "the stand-in never saw " << count << " chat requests";
  }

  static OllamaStandIn* standin_;
  static SeededServer* world_;
};

OllamaStandIn* AiIsolation::standin_ = nullptr;
SeededServer* AiIsolation::world_ = nullptr;

}  // namespace

TEST_F(AiIsolation, HealthAndSignInAnswerWhileMoreAiCallsHangThanThereAreWorkers) {
  const std::size_t before = chats_at_standin();
  std::vector<std::unique_ptr<PendingRequest>> hanging;
  for (const char* name : {"hang1", "hang2", "hang3"}) {
    auto& client = world().as(name);
    for (int i = 0; i < kCallsPerUser; ++i) hanging.push_back(hanging_chat(client));
  }
  await_chats_at_standin(before + hanging.size());

  // Six calls hang at the model, three times the worker threads; everything else still answers.
  auto anonymous = world().anonymous();
  EXPECT_EQ(status_of(anonymous.get("/api/health")), 200u);
  world().server().create_user("late-comer@example.com", "late-password", "STUDENT");
  HttpClient late(world().server().port());
  EXPECT_TRUE(late.sign_in("late-comer@example.com", "late-password"));
  EXPECT_EQ(status_of(late.get("/api/ai/chat")), 200u);
  EXPECT_EQ(status_of(world().as("hang1").get("/api/ai/chat")), 200u);

  // A user already holding the maximum is refused another call, with a reason.
  auto refused = world().as("hang1").post_json("/api/ai/chat", boost::json::parse(chat_body("llama2")));
  EXPECT_EQ(status_of(refused), 429u);
  EXPECT_NE(error_text(refused).find("AI requests in progress"), std::string::npos) << refused.body();
  // Another user's call goes through.
  auto other = late.post_json("/api/ai/chat", boost::json::parse(chat_body("llama2")));
  EXPECT_EQ(status_of(other), 200u) << other.body();
}

TEST_F(AiIsolation, AClientThatGoesAwayFreesItsCall) {
  auto& client = world().as("leaver");
  {
    std::vector<std::unique_ptr<PendingRequest>> hanging;
    const std::size_t before = chats_at_standin();
    for (int i = 0; i < kCallsPerUser; ++i) hanging.push_back(hanging_chat(client));
    await_chats_at_standin(before + kCallsPerUser);
    auto refused = client.post_json("/api/ai/chat", boost::json::parse(chat_body("llama2")));
    ASSERT_EQ(status_of(refused), 429u);
    for (auto& request : hanging) request->abandon();
  }
  // The server notices the closed connections and cancels the calls: a new call is let in.
  unsigned status = 429;
  for (int i = 0; i < 3000 && status == 429; ++i) {
    status = status_of(client.post_json("/api/ai/chat", boost::json::parse(chat_body("llama2"))));
    if (status == 429) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(status, 200u);
}
