/*
 * Lists the models of an Ollama server and obtains chat replies from it. Both chat calls share one
 * request builder and differ in the stream flag; the model list is a plain request to another
 * path. A status outside 200 to 299 ends any of the calls in a ReplyError carrying the server's
 * own explanation when it gave one. In a stream, bytes go from the fetch into a line splitter, and
 * each completed line is parsed as a JSON document of its own.
 */
#include "ai/ollama_service.hpp"

#include "ai/answer_json.hpp"
#include "ai/http_fetch.hpp"
#include "ai/service_url.hpp"
#include "ai/stream_lines.hpp"

namespace tavrel::ai {

namespace {

constexpr std::string_view kOllama = "Ollama";

// Ollama explains its refusals as { "error": text }.
[[noreturn]] void fail_with_ollama_status(const FetchResponse& answer) {
  std::string detail;
  // Parsing with an error code keeps a refusal whose body is not JSON from raising a parse error
  // here: detail stays empty and the status is still reported.
  boost::system::error_code ec;
  auto value = boost::json::parse(answer.body, ec);
  if (!ec) {
    if (const auto* error = text_at(value, {"error"})) detail = std::string(*error);
  }
  throw ReplyError(status_failure(kOllama, answer.status, detail));
}

FetchRequest chat_request(const std::string& base_url, const Conversation& conversation, const std::string& model,
                          bool stream, Deadline deadline) {
  FetchRequest request;
  request.method = boost::beast::http::verb::post;
  request.url = service_url(base_url, "/api/chat");
  request.body = boost::json::serialize(
      boost::json::object{{"model", model}, {"messages", conversation}, {"stream", stream}});
  request.deadline = deadline;
  return request;
}

}  // namespace

std::vector<std::string> OllamaService::model_names(Deadline deadline) const {
  FetchRequest request;
  request.url = service_url(base_url_, "/api/tags");
  request.deadline = deadline;
  auto answer = fetch(request);
  if (answer.status < 200 || answer.status >= 300) fail_with_ollama_status(answer);
  auto value = parse_answer(answer.body, kOllama);
  std::vector<std::string> names;
  const auto* object = value.if_object();
  const auto* models = object ? object->if_contains("models") : nullptr;
  // An answer without a "models" array gives an empty list, not an error, and entries without a
  // text name are passed over.
  if (models && models->is_array()) {
    for (const auto& model : models->get_array()) {
      if (const auto* name = text_at(model, {"name"})) names.emplace_back(*name);
    }
  }
  return names;
}

std::string OllamaService::chat(const Conversation& conversation, const std::string& model,
                                Deadline deadline) const {
  auto answer = fetch(chat_request(base_url_, conversation, model, false, deadline));
  if (answer.status < 200 || answer.status >= 300) fail_with_ollama_status(answer);
  auto value = parse_answer(answer.body, kOllama);
  const auto* content = text_at(value, {"message", "content"});
  if (!content) throw ReplyError("Ollama's answer holds no message content");
  return std::string(*content);
}

std::string OllamaService::chat_stream(const Conversation& conversation, const std::string& model,
                                       Deadline deadline, const PieceHandler& on_piece) const {
  std::string whole;
  LineSplitter lines;
  bool done = false;
  auto on_line = [&](std::string_view line) {
    // A blank line holds no JSON document, so it is skipped before the parser sees it.
    if (line.find_first_not_of(" \t") == std::string_view::npos) return true;
    auto value = parse_answer(line, kOllama);
    // Each line is checked because an error can arrive after the stream has begun. The quoted text
    // is cut to 200 bytes.
    if (const auto* error = text_at(value, {"error"})) throw ReplyError("Ollama: " + std::string(*error).substr(0, 200));
    // The piece joins `whole` before the handler is asked, so the piece on which a reader stops is
    // still part of the returned text. Empty content never reaches the handler.
    if (const auto* content = text_at(value, {"message", "content"}); content && !content->empty()) {
      whole.append(content->data(), content->size());
      if (!on_piece(*content)) return false;
    }
    const auto* object = value.if_object();
    const auto* flag = object ? object->if_contains("done") : nullptr;
    // Content is handled first because one line may carry both text and the done flag. A missing
    // or non-boolean flag counts as not done. Returning false makes feed() return false too, which
    // is how the fetch learns to stop.
    done = flag && flag->is_bool() && flag->get_bool();
    return !done;
  };
  auto answer = fetch_streaming(chat_request(base_url_, conversation, model, true, deadline),
                                [&](std::string_view bytes) { return lines.feed(bytes, on_line); });
  if (answer.status < 200 || answer.status >= 300) fail_with_ollama_status(answer);
  return whole;
}

}  // namespace tavrel::ai
