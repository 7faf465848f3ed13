// The stored AI chat against the real server, with the stand-in Ollama server behind it (which also
// serves the OpenAI-compatible chat completions).
#include <chrono>
#include <fstream>
#include <sstream>

#include "api_test_helpers.hpp"
#include "ollama_standin_process.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::array;
using boost::json::object;
using boost::json::value;

namespace {

constexpr const char* kApiKey = "sk-test-9f8e7d6c5b4a-secret";
// Far below the 20 seconds the slow model takes, so that model runs into the limit; the test
// allows 15 seconds, which lies between the two.
constexpr int kTimeoutSeconds = 2;

// The two service addresses are separate so that a test can break one and keep the other working.
// An empty key stands for a server without one.
ServerOptions ai_options(const std::string& ollama, const std::string& openai_base, const std::string& key) {
  ServerOptions options;
  options.env = {{"OLLAMA_BASE_URL", ollama},
                 {"OPENAI_BASE_URL", openai_base},
                 {"OPENAI_API_KEY", key},
                 {"AI_TIMEOUT_SECONDS", std::to_string(kTimeoutSeconds)}};
  return options;
}

class AiChat : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standin_ = new OllamaStandIn({"--api-key", kApiKey, "--slow-seconds", "20"});
    world_ = new SeededServer(ai_options(standin_->base_url(), standin_->base_url() + "/v1", kApiKey));
    // Cloud models are refused with 403 until they are allowed, so the gpt test of this suite
    // depends on this call.
    allow_cloud_ai(*world_);
  }
  static void TearDownTestSuite() {
    delete world_;
    delete standin_;
    world_ = nullptr;
    standin_ = nullptr;
  }
  static SeededServer& world() { return *world_; }

  // What the stand-in received on `path`, oldest first.
  static std::vector<value> received(const std::string& path) {
    HttpClient client(standin_->port());
    std::vector<value> out;
    // The variable keeps the parsed document alive while the loop refers to its array.
    const auto all = body_of(client.get("/_standin/requests"));
    for (auto& entry : all.as_array()) {
      if (entry.at("path") == path.c_str()) out.push_back(entry.at("body"));
    }
    return out;
  }

  // The text can be empty, so a caller that wants to parse it has to check first.
  static std::string recorded_errors() { return world().server().read_log(".workflow/memory/local_errors.json"); }

  // The total counts messages, not turns: one answered question adds 2.
  static std::size_t history_size(HttpClient& client) {
    return static_cast<std::size_t>(body_of(client.get("/api/ai/chat")).at("total").as_int64());
  }

  static OllamaStandIn* standin_;
  static SeededServer* world_;
};

OllamaStandIn* AiChat::standin_ = nullptr;
SeededServer* AiChat::world_ = nullptr;

}  // namespace

TEST_F(AiChat, TurnStoresBothMessagesAndPassesTheConversationOnUnchanged) {
  auto& ana = world().as("chatana");
  // The extra name field and the system line are there to show that whatever the client sends is
  // handed on whole.
  const array conversation{object{{"role", "system"}, {"content", "Be brief."}},
                           object{{"role", "user"}, {"content", "Živjo"}, {"name", "ana"}},
                           object{{"role", "assistant"}, {"content", "Hi"}},
                           object{{"role", "user"}, {"content", "What is 2+2?"}}};
  auto res = ana.post_json("/api/ai/chat", object{{"messages", conversation}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  auto turn = body_of(res);
  // The count of 4 shows that the model was given the whole conversation, not just the last
  // question.
  EXPECT_EQ(turn.at("response"), "Reply from llama2 to 4 messages: What is 2+2?");
  EXPECT_EQ(turn.at("userMessage").at("role"), "user");
  EXPECT_EQ(turn.at("userMessage").at("content"), "What is 2+2?");
  EXPECT_EQ(turn.at("userMessage").at("userId"), world().id_of("chatana").c_str());
  EXPECT_EQ(turn.at("aiMessage").at("role"), "assistant");
  EXPECT_EQ(turn.at("aiMessage").at("content"), turn.at("response"));

  auto sent = received("/api/chat").back();
  EXPECT_EQ(sent.at("model"), "llama2");  // the default
  EXPECT_EQ(sent.at("stream"), false);
  // Comparing the whole array catches an added, dropped or reordered message as well as a lost
  // name field.
  EXPECT_EQ(sent.at("messages"), value(conversation));

  auto history = body_of(ana.get("/api/ai/chat"));
  // Four messages were sent but just 2 are stored, the newest one and the reply; the earlier ones
  // are taken as context and not saved again.
  EXPECT_EQ(history.at("total"), 2);
  ASSERT_EQ(history.at("messages").as_array().size(), 2u);
  // The history lists the question before its answer.
  EXPECT_EQ(history.at("messages").at(0).at("id"), turn.at("userMessage").at("id"));
  EXPECT_EQ(history.at("messages").at(1).at("id"), turn.at("aiMessage").at("id"));

  // The newest element is stored as the user's message whatever its role; a listed model is used as named.
  res = ana.post_json("/api/ai/chat", object{{"messages", array{object{{"role", "assistant"}, {"content", "Echo"}}}},
                                              {"model", "mistral:7b"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(body_of(res).at("userMessage").at("role"), "user");
  EXPECT_EQ(body_of(res).at("userMessage").at("content"), "Echo");
  EXPECT_EQ(body_of(res).at("response"), "Reply from mistral:7b to 1 messages: Echo");
}

TEST_F(AiChat, HistoryAndDeletionStayWithinTheCallersOwnMessages) {
  auto& ana = world().as("histana");
  auto& bor = world().as("histbor");
  // A user without any messages gets an empty list and a total of 0, not an error.
  EXPECT_EQ(body_of(ana.get("/api/ai/chat")), value(object{{"messages", array{}}, {"total", 0}}));
  ASSERT_EQ(status_of(ana.post_json("/api/ai/chat", object{{"messages", array{object{{"role", "user"}, {"content", "a"}}}}})),
            200u);
  EXPECT_EQ(history_size(bor), 0u);

  auto res = bor.request(http::Verb::delete_, "/api/ai/chat");
  // Deleting with nothing to delete still succeeds with a count of 0, and the next line shows that
  // the other user's messages were left alone.
  EXPECT_EQ(body_of(res), value(object{{"success", true},
                                      {"deletedCount", 0},
                                      {"message", "Chat history deleted successfully"}}));
  EXPECT_EQ(history_size(ana), 2u);
  EXPECT_EQ(body_of(ana.request(http::Verb::delete_, "/api/ai/chat")).at("deletedCount"), 2);
  // A second deletion finds nothing left, so repeating the request does no harm.
  EXPECT_EQ(body_of(ana.request(http::Verb::delete_, "/api/ai/chat")).at("deletedCount"), 0);
  EXPECT_EQ(history_size(ana), 0u);
}

TEST_F(AiChat, BadConversationsAreRefusedAndStoreNothing) {
  auto& ana = world().as("badchat");
  const auto before = received("/api/chat").size();
  // A null error means that only the status is checked. The entries also show how the form is
  // chosen: once messages is present it has to be an array, so a null there is refused even though
  // role and content would make a valid single message. Without messages, role and content are
  // checked instead, and an object with none of them gets the array error.
  struct Case {
    std::string body;
    unsigned status;
    const char* error;
  } cases[] = {
      {R"({"messages":[]})", 400, "Messages array is required"},
      {R"({})", 400, "Messages array is required"},
      {R"({"messages":"hello"})", 400, "Messages array is required"},
      {R"({"messages":{"role":"user"}})", 400, "Messages array is required"},
      {R"({"messages":null,"role":"user","content":"x"})", 400, "Messages array is required"},
      {R"([])", 400, "Messages array is required"},
      {R"({"messages":[{"role":"user","content":"x"}],"model":5})", 400, nullptr},
      {R"({"messages":[{"role":"user","content":5}]})", 400, nullptr},
      {R"({"messages":["just text"]})", 400, nullptr},
      {R"({"role":"system","content":"x"})", 400, nullptr},
      {R"({"role":"user","content":""})", 400, nullptr},
      {"{not json", 500, "Internal server error"},
      {"", 500, "Internal server error"},
  };
  for (auto& c : cases) {
    // The bodies are sent as raw text because two of them are not JSON at all, so the content type
    // has to be set by hand.
    auto res = ana.request(http::Verb::post, "/api/ai/chat", c.body, {{"Content-Type", "application/json"}});
    EXPECT_EQ(status_of(res), c.status) << c.body;
    if (c.error) {
      EXPECT_EQ(error_text(res), c.error) << c.body;
    }
  }
  EXPECT_EQ(history_size(ana), 0u);
  // Not one of the refused bodies may have cost a call to the model.
  EXPECT_EQ(received("/api/chat").size(), before);
  // A malformed body is the client's fault: answered 500 as before, but never recorded as a server fault.
  const auto recorded = recorded_errors();
  // An empty file is not valid JSON and would make the parser throw.
  if (!recorded.empty()) {
    for (auto& entry : boost::json::parse(recorded).as_array()) {
      const auto& context = entry.at("context").as_object();
      // if_contains gives a null pointer for a missing field, so both pointers are tested before
      // they are read. The match on operation and user is needed because other tests of the suite
      // record errors in the same file on purpose.
      const auto* operation = context.if_contains("operation");
      const auto* user = context.if_contains("userId");
      EXPECT_FALSE(operation && user && *operation == "POST /api/ai/chat" &&
                   *user == world().id_of("badchat").c_str())
          << recorded;
    }
  }
}

TEST_F(AiChat, SingleMessageFormStoresOneTurnWithoutAReply) {
  auto& ana = world().as("singleana");
  const auto before = received("/api/chat").size();
  // Without a messages array the body is one message to store: the answer is 201 with that
  // message, and no model is asked.
  auto res = ana.post_json("/api/ai/chat", object{{"role", "user"}, {"content", "Kaj je fotosinteza?"}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  EXPECT_EQ(body_of(res).at("message").at("role"), "user");
  // The client may store the assistant's side too, whereas a system message in this form is
  // refused.
  res = ana.post_json("/api/ai/chat", object{{"role", "assistant"}, {"content", "Proces v rastlinah."}});
  ASSERT_EQ(status_of(res), 201u);
  auto history = body_of(ana.get("/api/ai/chat")).at("messages").as_array();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[1].at("role"), "assistant");
  EXPECT_EQ(history[1].at("content"), "Proces v rastlinah.");
  EXPECT_EQ(received("/api/chat").size(), before);
}

TEST_F(AiChat, ProviderFailuresAnswer500AndLeaveTheUserMessageUnanswered) {
  auto& ana = world().as("failana");
  // Five ways to fail, from an unknown name to a reply that takes too long. llama2:13b fails
  // although llama2 answers in other tests, so the tag counts as part of the name.
  for (const char* model : {"no-such-model", "llama2:13b", "standin-error", "standin-garbage", "standin-slow"}) {
    const auto started = std::chrono::steady_clock::now();
    auto res = ana.post_json("/api/ai/chat",
                             object{{"messages", array{object{{"role", "user"}, {"content", model}}}}, {"model", model}});
    EXPECT_EQ(status_of(res), 500u) << model << " " << res.body();
    // The client gets the same general text for each failure; the real reason is looked for in the
    // error records and the log at the end of the test.
    EXPECT_EQ(error_text(res), "Internal server error");
    // The slow model is cut off by the time limit, long before the stand-in would answer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << model;
  }
  auto history = body_of(ana.get("/api/ai/chat")).at("messages").as_array();
  // One message for each of the five models: the question is stored before the model is asked and
  // stays when the call fails, but no assistant message is made up for it.
  ASSERT_EQ(history.size(), 5u);
  for (auto& m : history) EXPECT_EQ(m.at("role"), "user");
  EXPECT_NE(recorded_errors().find("Model not available: no-such-model"), std::string::npos);
  EXPECT_NE(world().server().read_log("logs/combined.log").find("Error processing AI chat:"), std::string::npos);
}

TEST_F(AiChat, OpenAiModelsGoToTheCompatibleServiceAndTheKeyNeverShows) {
  auto& ana = world().as("gptana");
  auto res = ana.post_json("/api/ai/chat",
                           object{{"messages", array{object{{"role", "user"}, {"content", "Hello GPT"}}}}, {"model", "gpt-4"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(body_of(res).at("response"), "Reply from gpt-4 to 1 messages: Hello GPT");
  // The entry under this path shows that the gpt model went to the compatible service and not to
  // Ollama.
  auto sent = received("/v1/chat/completions").back();
  EXPECT_EQ(sent.at("model"), "gpt-4");
  EXPECT_EQ(sent.at("messages").at(0).at("content"), "Hello GPT");

  // A service that refuses the key: 500, and the key appears in no answer, log or record.
  OllamaStandIn picky({"--api-key", "another-key"});
  SeededServer refusing(ai_options(picky.base_url(), picky.base_url() + "/v1", kApiKey));
  allow_cloud_ai(refusing);
  res = refusing.as("gptbor").post_json(
      "/api/ai/chat", object{{"messages", array{object{{"role", "user"}, {"content", "x"}}}}, {"model", "gpt-3.5-turbo"}});
  EXPECT_EQ(status_of(res), 500u);
  // Both servers are searched, so the key is looked for after a call that succeeded and after one
  // that was refused.
  for (auto* server : {&world().server(), &refusing.server()}) {
    for (auto* file : {"logs/combined.log", "logs/error.log", ".workflow/memory/local_errors.json"}) {
      EXPECT_EQ(server->read_log(file).find(kApiKey), std::string::npos) << file;
    }
  }
  EXPECT_EQ(res.body().find(kApiKey), std::string::npos);
}

TEST(AiChatServices, UnreachableOllamaFailsItsModelsButNotTheCloudOnes) {
  OllamaStandIn cloud({"--api-key", kApiKey});
  // Nothing listens on port 9 of the loopback host.
  SeededServer world(ai_options("http://127.0.0.1:9", cloud.base_url() + "/v1", kApiKey));
  allow_cloud_ai(world);
  auto& ana = world.as("lonely");
  const object turn{{"messages", array{object{{"role", "user"}, {"content", "hi"}}}}};
  // No model is named, so the default llama2 is used, and that needs the Ollama address where
  // nobody answers.
  EXPECT_EQ(status_of(ana.post_json("/api/ai/chat", turn)), 500u);
  // A copy of the same turn with a cloud model added, so the model is the only difference between
  // the two requests.
  object gpt = turn;
  gpt["model"] = "gpt-4-turbo-preview";
  auto res = ana.post_json("/api/ai/chat", gpt);
  EXPECT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(body_of(res).at("response"), "Reply from gpt-4-turbo-preview to 1 messages: hi");

  // Without a key the cloud models fail too.
  SeededServer keyless(ai_options("http://127.0.0.1:9", cloud.base_url() + "/v1", ""));
  // Cloud models are turned on here as well, so the 500 comes from the missing key and not from
  // the 403 given while they are off.
  allow_cloud_ai(keyless);
  EXPECT_EQ(status_of(keyless.as("keyless").post_json("/api/ai/chat", gpt)), 500u);
}

TEST(AiChatServices, CloudModelsOnlyWhenAdministratorsAllowThemAndWithinEachUsersDay) {
  OllamaStandIn standin({"--api-key", kApiKey});
  SeededServer world(ai_options(standin.base_url(), standin.base_url() + "/v1", kApiKey));
  const object gpt{{"messages", array{object{{"role", "user"}, {"content", "hi"}}}}, {"model", "gpt-4"}};
  // Counts the calls that reached the cloud side, which tells a refusal made by the server apart
  // from a call that went out and failed.
  auto completions = [&] {
    HttpClient client(standin.port());
    std::size_t n = 0;
    const boost::json::value requests = body_of(client.get("/_standin/requests"));
    // The comparison gives 0 or 1, so adding it up counts the matching entries.
    for (auto& entry : requests.as_array()) n += entry.at("path") == "/v1/chat/completions";
    return n;
  };

  // Off until an administrator turns them on: a clear refusal, and the operator's key is not used.
  auto& ana = world.as("cloudana");
  auto res = ana.post_json("/api/ai/chat", gpt);
  EXPECT_EQ(status_of(res), 403u) << res.body();
  EXPECT_NE(error_text(res).find("turned off"), std::string::npos) << res.body();
  // A count of 0 proves that the request was stopped before it left the server.
  EXPECT_EQ(completions(), 0u);
  // Local models are not affected.
  EXPECT_EQ(status_of(ana.post_json("/api/ai/chat", object{{"messages", gpt.at("messages")}})), 200u);

  // The limit is 2 requests a day for each user. The earlier 403 did not use any of it, since two
  // more requests still succeed.
  allow_cloud_ai(world, 2);
  EXPECT_EQ(status_of(ana.post_json("/api/ai/chat", gpt)), 200u);
  EXPECT_EQ(status_of(ana.post_json("/api/ai/chat", gpt)), 200u);
  res = ana.post_json("/api/ai/chat", gpt);
  EXPECT_EQ(status_of(res), 429u) << res.body();
  EXPECT_NE(error_text(res).find("today's 2 cloud AI requests"), std::string::npos) << res.body();
  // The third request was refused with 429 without being sent on, so the count stays at 2.
  EXPECT_EQ(completions(), 2u);
  // The quota is each user's own.
  EXPECT_EQ(status_of(world.as("cloudbor").post_json("/api/ai/chat", gpt)), 200u);
}
