// The reply provider against the stand-in Ollama server: whole and streamed replies from both
// services, model routing, time limits and the TLS path.
#include <gtest/gtest.h>

#include <chrono>

#include "ai/cloud_policy.hpp"
#include "ai/reply_provider.hpp"
#include "ollama_standin_process.hpp"

using namespace tavrel;
using tavrel::testing::OllamaStandIn;

namespace {

constexpr const char* kKey = "provider-test-key";

// Cloud calls allowed without limit (the store-backed policy is tested over HTTP).
struct AdmitAll : ai::CloudPolicy {
  // Returning normally admits the call; a policy refuses by throwing.
  void admit(const std::string&, const std::string&) override {}
};

class Provider : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { standin_ = new OllamaStandIn({"--api-key", kKey, "--slow-seconds", "20"}); }
  static void TearDownTestSuite() {
    delete standin_;
    standin_ = nullptr;
  }
  static ai::ProviderSettings settings(int timeout_seconds = 10) {
    ai::ProviderSettings s;
    s.ollama_base_url = standin_->base_url();
    // The trailing slash exercises the URL joining: service_url strips it, so the path is
    // /v1/chat/completions without a doubled slash.
    s.openai_base_url = standin_->base_url() + "/v1/";
    s.openai_api_key = kKey;
    s.timeout = std::chrono::seconds(timeout_seconds);
    s.cloud_policy = std::make_shared<AdmitAll>();
    return s;
  }
  static OllamaStandIn* standin_;
};

OllamaStandIn* Provider::standin_ = nullptr;

const ai::Conversation kConversation{boost::json::object{{"role", "user"}, {"content", "Kako si danes?"}}};

}  // namespace

TEST_F(Provider, WholeAndStreamedRepliesAgreeForBothServices) {
  auto provider = ai::make_reply_provider(settings());
  // The first name takes the newline-delimited JSON path and the second the server-sent events
  // path; both must give the same text.
  for (const char* model : {"llama2", "gpt-4"}) {
    const std::string expected = std::string("Reply from ") + model + " to 1 messages: Kako si danes?";
    EXPECT_EQ(provider->reply(kConversation, model), expected);
    std::vector<std::string> pieces;
    auto whole = provider->reply_stream(kConversation, model, [&](std::string_view piece) {
      // The piece is copied because the view is valid only during the call.
      pieces.emplace_back(piece);
      return true;
    });
    EXPECT_EQ(whole, expected) << model;
    // More than three pieces shows that the reply really came in parts and not as one block at the
    // end.
    EXPECT_GT(pieces.size(), 3u) << model;
    std::string joined;
    for (auto& p : pieces) joined += p;
    EXPECT_EQ(joined, expected) << model;
  }
}

TEST_F(Provider, AStreamStopsWhenTheReaderSaysSo) {
  auto provider = ai::make_reply_provider(settings());
  for (const char* model : {"llama2", "gpt-3.5-turbo"}) {
    int calls = 0;
    // The first call returns true (1 < 2) and the second false (2 < 2), so the handler runs
    // exactly twice and the second piece still counts as received.
    auto got = provider->reply_stream(kConversation, model, [&](std::string_view) { return ++calls < 2; });
    EXPECT_EQ(calls, 2) << model;
    EXPECT_EQ(got, "Reply from ") << model;  // the two pieces read, nothing after
  }
}

TEST_F(Provider, UnknownModelsFailingServicesAndTimeOutsAreReplyErrors) {
  // The one-second limit has to end the slow model's call. The ten-second bound below leaves room
  // for a busy machine yet stays under the 20 given as --slow-seconds, so waiting the reply out
  // would fail the test.
  auto provider = ai::make_reply_provider(settings(1));
  for (const char* model : {"llama2:70b", "", "standin-error", "standin-garbage", "standin-slow"}) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(provider->reply(kConversation, model), ai::ReplyError) << model;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << model;
  }
  auto wrong_key = settings();
  wrong_key.openai_api_key = "not-the-key";
  try {
    ai::make_reply_provider(wrong_key)->reply(kConversation, "gpt-4");
    ADD_FAILURE() << "a refused key gave a reply";
  } catch (const ai::ReplyError& e) {
    // The message must carry the status but not the key, which is why the OpenAI side reports no
    // text from the refusal's body.
    EXPECT_EQ(std::string(e.what()).find("not-the-key"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("401"), std::string::npos) << e.what();
  }
}

// Ollama lists tagged names only: a name without a tag is its ":latest", and no other tag.
TEST_F(Provider, ANameWithoutATagIsItsLatestModel) {
  OllamaStandIn tagged({"--models", "phi3:latest,mistral:7b"});
  auto s = settings();
  s.ollama_base_url = tagged.base_url();
  auto provider = ai::make_reply_provider(s);
  // The expected text repeats the name as the caller gave it, without the tag that was matched.
  EXPECT_EQ(provider->reply(kConversation, "phi3"), "Reply from phi3 to 1 messages: Kako si danes?");
  EXPECT_EQ(provider->reply(kConversation, "phi3:latest"), "Reply from phi3:latest to 1 messages: Kako si danes?");
  // "mistral" stands for "mistral:latest", but only "mistral:7b" is listed. "phi" is a mere prefix
  // of a listed name and must not match either.
  EXPECT_THROW(provider->reply(kConversation, "mistral"), ai::ReplyError);
  EXPECT_THROW(provider->reply(kConversation, "phi"), ai::ReplyError);
}

TEST_F(Provider, TlsToAPlainServerAndBadAddressesFailCleanly) {
  // The cases include a TLS handshake with a server that speaks plain HTTP, a scheme other than
  // HTTP and a text that is no address. Each must surface as ReplyError, not as an exception of
  // the network library.
  for (std::string base : {"https://127.0.0.1:" + std::to_string(standin_->port()), std::string("ftp://127.0.0.1:1"),
                           std::string("not a url"), std::string("http://127.0.0.1:9")}) {
    auto s = settings(5);
    s.ollama_base_url = base;
    EXPECT_THROW(ai::make_reply_provider(s)->reply(kConversation, "llama2"), ai::ReplyError) << base;
  }
}
