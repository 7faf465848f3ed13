#pragma once
// The Ollama HTTP API: the model list and chat, whole or streamed as newline-delimited JSON.
#include <chrono>
#include <string>
#include <vector>

#include "ai/reply_provider.hpp"

namespace tavrel::ai {

using Deadline = std::chrono::steady_clock::time_point;

class OllamaService {
 public:
  explicit OllamaService(std::string base_url) : base_url_(std::move(base_url)) {}

  // The names of the models the server lists (GET /api/tags).
  std::vector<std::string> model_names(Deadline deadline) const;
  // POST /api/chat with stream false: the reply's message content.
  std::string chat(const Conversation& conversation, const std::string& model, Deadline deadline) const;
  // POST /api/chat with stream true: each line's message content goes to on_piece until a line is done.
  std::string chat_stream(const Conversation& conversation, const std::string& model, Deadline deadline,
                          const PieceHandler& on_piece) const;

 private:
  std::string base_url_;
};

}  // namespace tavrel::ai
