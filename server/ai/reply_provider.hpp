#pragma once
// The AI reply provider: a conversation and a model name in, the assistant's reply out. Every AI
// endpoint obtains its replies through this one interface, so that other sources (per-user AI
// settings, for example) can be plugged in behind it.
//
//   auto provider = ai::make_reply_provider(ai::ProviderSettings::from(config));
//   std::string text = provider->reply(messages, "llama2");
//
// Calls block until the reply is complete or the time limit passes: make them on the AI call threads
// (ai_calls.hpp; endpoints use api/common/ai_call.hpp), never on worker or network threads.
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <boost/json/array.hpp>

#include "core/config.hpp"

namespace tavrel::ai {

// A conversation as clients send it: { role, content } objects, oldest first. It is passed on to the
// model unchanged.
using Conversation = boost::json::array;

// Receives each piece of a streamed reply as it arrives; returning false stops the stream.
using PieceHandler = std::function<bool(std::string_view piece)>;

// No reply could be had: unknown model, unreachable service, time-out, refused or malformed answer.
// Messages never carry credentials.
class ReplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A service the user chose in their own AI settings (their key, base URL or model) failed: theirs to
// mend, not a fault of this server. The message says what failed.
class OwnServiceError : public ReplyError {
 public:
  using ReplyError::ReplyError;
};

class ReplyProvider {
 public:
  virtual ~ReplyProvider() = default;
  // The assistant's whole reply to the conversation. Throws ReplyError.
  virtual std::string reply(const Conversation& conversation, const std::string& model) = 0;
  // As reply(), handing each piece to `on_piece` as it arrives; returns the text received.
  virtual std::string reply_stream(const Conversation& conversation, const std::string& model,
                                   const PieceHandler& on_piece) = 0;
};

class CloudPolicy;

struct ProviderSettings {
  std::string ollama_base_url = "http://127.0.0.1:11434";
  std::string openai_base_url = "https://api.openai.com/v1";
  std::string openai_api_key;  // secret: never logged or shown
  std::chrono::seconds timeout{120};
  // Asked before each cloud call; without one, cloud models are not used at all.
  std::shared_ptr<CloudPolicy> cloud_policy;

  static ProviderSettings from(const Config& config);
};

// The models served by an OpenAI-compatible service when the local Ollama server does not list them.
bool is_openai_model(std::string_view model);

// Models that the Ollama server lists go to Ollama's chat API; the OpenAI model names go to the
// OpenAI-compatible chat completions endpoint when the cloud policy admits the call (else
// CloudRefused); anything else fails.
std::shared_ptr<ReplyProvider> make_reply_provider(ProviderSettings settings);

// A user's own OpenAI-compatible service (their base URL and key; public hosts only unless the
// operator allowed the address): every model name goes there.
std::shared_ptr<ReplyProvider> make_cloud_reply_provider(std::string base_url, std::string api_key,
                                                         std::chrono::seconds timeout, bool public_only);

}  // namespace tavrel::ai
