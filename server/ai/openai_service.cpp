/*
 * Talks to a chat completions service: whole replies, streamed replies and the model list. Every
 * call first requires a key, then sends it with the deadline and the public-hosts restriction, and
 * turns a status outside 200 to 299 into a ReplyError that names only the status. Streamed bytes
 * are cut into lines, and only "data:" lines are looked at, each holding one JSON event or the end
 * mark.
 */
#include "ai/openai_service.hpp"

#include "ai/answer_json.hpp"
#include "ai/http_fetch.hpp"
#include "ai/service_url.hpp"
#include "ai/stream_lines.hpp"

namespace tavrel::ai {

namespace {

constexpr std::string_view kOpenAi = "The OpenAI-compatible service";

FetchRequest completion_request(const std::string& base_url, const std::string& api_key,
                                const Conversation& conversation, const std::string& model, bool stream,
                                Deadline deadline, bool public_only) {
  FetchRequest request;
  request.method = boost::beast::http::verb::post;
  request.url = service_url(base_url, "/chat/completions");
  boost::json::object body{{"model", model}, {"messages", conversation}};
  // The flag is left out of the body altogether for a whole reply, unlike the Ollama request,
  // which sends it either way.
  if (stream) body["stream"] = true;
  request.body = boost::json::serialize(body);
  request.headers.emplace_back("Authorization", "Bearer " + api_key);
  request.deadline = deadline;
  request.public_only = public_only;
  return request;
}

// Such services may quote the submitted key in their refusals, so only the status is kept.
[[noreturn]] void fail_with_openai_status(const FetchResponse& answer) {
  throw ReplyError(status_failure(kOpenAi, answer.status));
}

}  // namespace

std::string OpenAiService::chat(const Conversation& conversation, const std::string& model,
                                Deadline deadline) const {
  // Checked before the request is built, so an empty key never goes out as a bare "Bearer "
  // header.
  if (!configured()) throw ReplyError("No OpenAI API key is configured");
  auto answer = fetch(completion_request(base_url_, api_key_, conversation, model, false, deadline, public_only_));
  if (answer.status < 200 || answer.status >= 300) fail_with_openai_status(answer);
  auto value = parse_answer(answer.body, kOpenAi);
  // The "0" step takes the first element of the "choices" array. A missing step or a value that is
  // not text gives a null pointer, which becomes the ReplyError below.
  const auto* content = text_at(value, {"choices", "0", "message", "content"});
  if (!content) throw ReplyError("The OpenAI-compatible service's answer holds no message content");
  return std::string(*content);
}

std::string OpenAiService::chat_stream(const Conversation& conversation, const std::string& model,
                                       Deadline deadline, const PieceHandler& on_piece) const {
  if (!configured()) throw ReplyError("No OpenAI API key is configured");
  std::string whole;
  LineSplitter lines;
  auto on_line = [&](std::string_view line) {
    constexpr std::string_view kData = "data:";
    // substr clamps to the line's length, so a line shorter than the prefix, such as "da",
    // compares unequal instead of throwing.
    if (line.substr(0, kData.size()) != kData) return true;  // comments, event names, blank lines
    // The spaces after the prefix go too, so "data: [DONE]" and "data:[DONE]" both reach the
    // comparison as "[DONE]".
    line.remove_prefix(kData.size());
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    // This has to come before the parse, because the end mark is not valid JSON and would be taken
    // for a malformed answer.
    if (line == "[DONE]") return false;
    auto value = parse_answer(line, kOpenAi);
    // An event without delta text, for example one that only names a role, is no error: it falls
    // through and the stream goes on.
    if (const auto* content = text_at(value, {"choices", "0", "delta", "content"}); content && !content->empty()) {
      whole.append(content->data(), content->size());
      // The handler's answer is the line's answer: false stops the splitter and through it the
      // fetch, with this piece already in `whole`.
      return on_piece(*content);
    }
    return true;
  };
  auto answer = fetch_streaming(completion_request(base_url_, api_key_, conversation, model, true, deadline, public_only_),
                                [&](std::string_view bytes) { return lines.feed(bytes, on_line); });
  if (answer.status < 200 || answer.status >= 300) fail_with_openai_status(answer);
  return whole;
}

std::vector<std::string> OpenAiService::model_ids(Deadline deadline) const {
  if (!configured()) throw ReplyError("No API key is configured");
  FetchRequest request;
  request.url = service_url(base_url_, "/models");
  // Services that speak this form under another key header read theirs; others ignore it.
  request.headers.emplace_back("Authorization", "Bearer " + api_key_);
  request.headers.emplace_back("x-api-key", api_key_);
  request.headers.emplace_back("anthropic-version", "2023-06-01");
  request.deadline = deadline;
  request.public_only = public_only_;
  auto answer = fetch(request);
  if (answer.status < 200 || answer.status >= 300) fail_with_openai_status(answer);
  auto value = parse_answer(answer.body, kOpenAi);
  std::vector<std::string> ids;
  const auto* object = value.if_object();
  const auto* data = object ? object->if_contains("data") : nullptr;
  // An answer without a "data" array yields an empty list rather than an error, and entries
  // without a text id are left out.
  if (data && data->is_array()) {
    for (const auto& entry : data->get_array()) {
      if (const auto* id = text_at(entry, {"id"})) ids.emplace_back(*id);
    }
  }
  return ids;
}

}  // namespace tavrel::ai
