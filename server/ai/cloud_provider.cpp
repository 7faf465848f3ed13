// Replies from a user's own OpenAI-compatible service: their base URL, key and model, whatever the
// model is called (the routing by model name is for the server's own services).
#include "ai/openai_service.hpp"
#include "ai/reply_provider.hpp"

namespace tavrel::ai {

namespace {

class CloudReplyProvider : public ReplyProvider {
 public:
  CloudReplyProvider(std::string base_url, std::string api_key, std::chrono::seconds timeout, bool public_only)
      : service_(std::move(base_url), std::move(api_key), public_only), timeout_(timeout) {}

  std::string reply(const Conversation& conversation, const std::string& model) override {
    return service_.chat(conversation, model, std::chrono::steady_clock::now() + timeout_);
  }
  std::string reply_stream(const Conversation& conversation, const std::string& model,
                           const PieceHandler& on_piece) override {
    return service_.chat_stream(conversation, model, std::chrono::steady_clock::now() + timeout_, on_piece);
  }

 private:
  OpenAiService service_;
  std::chrono::seconds timeout_;
};

}  // namespace

std::shared_ptr<ReplyProvider> make_cloud_reply_provider(std::string base_url, std::string api_key,
                                                         std::chrono::seconds timeout, bool public_only) {
  return std::make_shared<CloudReplyProvider>(std::move(base_url), std::move(api_key), timeout, public_only);
}

}  // namespace tavrel::ai
