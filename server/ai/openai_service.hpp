#pragma once
// An OpenAI-compatible chat completions endpoint, whole or streamed as server-sent events.
#include <chrono>
#include <string>
#include <vector>

#include "ai/reply_provider.hpp"

namespace tavrel::ai {

using Deadline = std::chrono::steady_clock::time_point;

class OpenAiService {
 public:
  // `public_only`: the address was chosen by a user, so it may only lead to public hosts.
  OpenAiService(std::string base_url, std::string api_key, bool public_only = false)
      : base_url_(std::move(base_url)), api_key_(std::move(api_key)), public_only_(public_only) {}

  bool configured() const { return !api_key_.empty(); }
  // POST {base}/chat/completions: the first choice's message content.
  std::string chat(const Conversation& conversation, const std::string& model, Deadline deadline) const;
  // The same with stream true: each event's delta content goes to on_piece until "[DONE]".
  std::string chat_stream(const Conversation& conversation, const std::string& model, Deadline deadline,
                          const PieceHandler& on_piece) const;
  // GET {base}/models: the ids of the models the service offers.
  std::vector<std::string> model_ids(Deadline deadline) const;

 private:
  std::string base_url_;
  std::string api_key_;  // sent only in the Authorization header
  bool public_only_ = false;
};

}  // namespace tavrel::ai
