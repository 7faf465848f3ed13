// Chooses the service for a model name: what the local Ollama server lists goes there, the OpenAI
// model names go to the OpenAI-compatible service, and nothing else is answered.
#include <algorithm>
#include <optional>

#include "ai/cloud_policy.hpp"
#include "ai/ollama_service.hpp"
#include "ai/openai_service.hpp"
#include "ai/reply_provider.hpp"
#include "logging/logger.hpp"

namespace tavrel::ai {

namespace {

enum class Route { Ollama, OpenAi };

class RoutingReplyProvider : public ReplyProvider {
 public:
  explicit RoutingReplyProvider(ProviderSettings settings)
      : timeout_(settings.timeout),
        cloud_policy_(std::move(settings.cloud_policy)),
        ollama_(std::move(settings.ollama_base_url)),
        openai_(std::move(settings.openai_base_url), std::move(settings.openai_api_key)) {}

  std::string reply(const Conversation& conversation, const std::string& model) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    if (choose(model, deadline) == Route::Ollama) return ollama_.chat(conversation, model, deadline);
    return openai_.chat(conversation, model, deadline);
  }

  std::string reply_stream(const Conversation& conversation, const std::string& model,
                           const PieceHandler& on_piece) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    if (choose(model, deadline) == Route::Ollama) return ollama_.chat_stream(conversation, model, deadline, on_piece);
    return openai_.chat_stream(conversation, model, deadline, on_piece);
  }

 private:
  Route choose(const std::string& model, Deadline deadline) const {
    std::optional<std::string> listing_failure;
    try {
      const auto names = ollama_.model_names(deadline);
      // Ollama lists tagged names only; a name without a tag means its ":latest".
      const bool untagged = model.find(':') == std::string::npos;
      const auto listed = [&](const std::string& name) {
        return name == model || (untagged && name == model + ":latest");
      };
      if (std::any_of(names.begin(), names.end(), listed)) {
        logger().debug("AI reply from Ollama", {{"model", model}});
        return Route::Ollama;
      }
    } catch (const ReplyError& e) {
      listing_failure = e.what();
    }
    // The cloud service does not depend on the local server being up.
    if (is_openai_model(model)) {
      // The operator's key pays for these: only as the administrators allow, within each user's day.
      if (!cloud_policy_) throw CloudRefused(403, "Cloud AI models are not enabled on this server");
      cloud_policy_->admit(current_call_user(), model);
      logger().debug("AI reply from the OpenAI-compatible service", {{"model", model}});
      return Route::OpenAi;
    }
    if (listing_failure) throw ReplyError("Model not available: the Ollama server failed: " + *listing_failure);
    throw ReplyError("Model not available: " + model.substr(0, 200));
  }

  std::chrono::seconds timeout_;
  std::shared_ptr<CloudPolicy> cloud_policy_;
  OllamaService ollama_;
  OpenAiService openai_;
};

}  // namespace

ProviderSettings ProviderSettings::from(const Config& config) {
  ProviderSettings settings;
  settings.ollama_base_url = config.ollama_base_url;
  settings.openai_base_url = config.openai_base_url;
  settings.openai_api_key = config.openai_api_key;
  settings.timeout = std::chrono::seconds(config.ai_timeout_seconds);
  return settings;
}

bool is_openai_model(std::string_view model) {
  return model == "gpt-3.5-turbo" || model == "gpt-4" || model == "gpt-4-turbo-preview";
}

std::shared_ptr<ReplyProvider> make_reply_provider(ProviderSettings settings) {
  return std::make_shared<RoutingReplyProvider>(std::move(settings));
}

}  // namespace tavrel::ai
