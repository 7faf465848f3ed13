#include "api/ai/query_routes.hpp"

#include "ai/cancellation.hpp"
#include "ai/cloud_policy.hpp"
#include "ai/quiz.hpp"
#include "api/ai/question_grounding.hpp"
#include "api/ai/user_reply.hpp"
#include "api/common/ai_call.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"

namespace tavrel::api {

namespace {

namespace json = boost::json;

constexpr std::size_t kMaxQueryChars = 20000;
constexpr std::size_t kMaxContextChars = 200000;

ai::Conversation question(std::string text) {
  return ai::Conversation{json::object{{"role", "user"}, {"content", std::move(text)}}};
}

// A question and what it is answered from: the material the body names, the context it sends (a
// caller's own text: used as it is), or else the passages of the caller's materials that a search finds.
// `sources` ends the answer: the materials used.
struct GroundedQuestion {
  UserReply reply;
  std::string sources;
};

GroundedQuestion grounded_question(Services& services, const std::string& user_id, const JsonBody& body) {
  auto text = body.required_text("query", kMaxQueryChars, "Query is required");
  auto context = body.text("context", kMaxContextChars);
  const auto material_id = body.id("materialId");
  ai::Grounding grounding;
  if (material_id || !context) grounding = ground_question(services, user_id, text, material_id);
  if (!grounding.context.empty()) context = std::move(grounding.context);
  return {prepare_reply(services, user_id, question(std::move(text)), {}, context.value_or("")),
          std::move(grounding.sources)};
}

http::Response plain_text(unsigned status, std::string text) {
  return http::text_response(status, std::move(text), "text/plain; charset=utf-8");
}

// The short text of a refusal's { error } body.
std::string refusal_text(const Refusal& refusal) {
  boost::system::error_code ec;
  auto parsed = json::parse(refusal.response().body(), ec);
  const auto* error = !ec && parsed.is_object() ? parsed.get_object().if_contains("error") : nullptr;
  return error && error->is_string() ? std::string(error->get_string()) : std::string("Request refused");
}

// The answer as plain text, each piece sent as the model gives it. Until the first byte, failures
// answer non-2xx with a short plain-text body; after it the stream breaks off unfinished. Nothing
// is stored: the chat panel stores its turns itself.
http::Response query_stream(Services& services, http::RequestContext& ctx) {
  std::string user_id;
  GroundedQuestion asked;
  try {
    auto session = require_session(services, ctx);
    auto body = JsonBody::parse(ctx);
    user_id = session.user.id;
    asked = grounded_question(services, user_id, body);
  } catch (const Refusal& refusal) {
    return plain_text(refusal.response().result_int(), refusal_text(refusal));
  } catch (const MalformedBody&) {
    return plain_text(400, "The request body must be a JSON object with a query");
  }
  return run_ai_call(services, ctx, user_id, [asked = std::move(asked)](AiCall& call) {
    const auto& reply = asked.reply;
    auto head = plain_text(200, "");
    head.set(http::Field::cache_control, "no-store");
    head.set("X-Accel-Buffering", "no");  // reverse proxies pass the pieces on as they come
    bool started = false;
    auto on_piece = [&](std::string_view piece) {
      if (piece.empty()) return true;
      if (!started) call.reply.start_stream(head);
      started = true;
      return call.reply.write(piece);
    };
    try {
      reply.provider(call).reply_stream(reply.conversation, reply.model, on_piece);
      if (started && !asked.sources.empty()) on_piece(asked.sources);
    } catch (const ai::CallCancelled&) {
      throw;
    } catch (const ai::CloudRefused& refused) {
      if (!started) return plain_text(refused.status(), refused.what());
      throw;
    } catch (const ai::ReplyError& error) {
      if (started) throw;
      if (dynamic_cast<const ai::OwnServiceError*>(&error)) return plain_text(502, error.what());
      try {
        refuse_unreachable(error);
      } catch (const Refusal& refusal) {
        return plain_text(refusal.response().result_int(), refusal_text(refusal));
      }
    }
    if (!started) call.reply.start_stream(head);  // an empty answer
    return http::Response{};                       // the stream has been answered
  });
}

http::Response query_whole(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  auto asked = grounded_question(services, session.user.id, body);
  return run_ai_call(services, ctx, session.user.id, [asked = std::move(asked)](AiCall& call) {
    try {
      const auto& reply = asked.reply;
      auto answer = reply.provider(call).reply(reply.conversation, reply.model);
      if (!answer.empty()) answer += asked.sources;
      return http::json_response(200, json::object{{"response", answer}, {"result", answer}});
    } catch (const ai::ReplyError& error) {
      refuse_unreachable(error);
    }
  });
}

// Two callers: {prompt, model} answers `response`; {type: "quiz", topic, difficulty} answers
// `content`, a quiz checked before it is returned.
http::Response generate(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  const auto type = body.text("type", 50);
  const auto model = body.text("model", 200).value_or("");
  bool quiz = false;
  std::string prompt;
  if (type == "quiz") {
    const auto topic = body.required_text("topic", 500, "Topic is required");
    const auto difficulty = body.text("difficulty", 20).value_or("medium");
    if (difficulty != "easy" && difficulty != "medium" && difficulty != "hard") {
      refuse(400, "Difficulty must be easy, medium or hard");
    }
    quiz = true;
    prompt = ai::quiz_prompt(topic, difficulty);
  } else if (type) {
    refuse(400, "Unknown generation type");
  } else {
    prompt = body.required_text("prompt", kMaxQueryChars, "Prompt is required");
  }
  auto reply = prepare_reply(services, session.user.id, question(std::move(prompt)), model);
  return run_ai_call(services, ctx, session.user.id, [reply = std::move(reply), quiz](AiCall& call) {
    try {
      auto answer = reply.provider(call).reply(reply.conversation, reply.model);
      if (!quiz) return http::json_response(200, json::object{{"response", std::move(answer)}});
      auto checked = ai::read_quiz(answer);
      if (!checked) refuse(502, "The AI did not answer with a usable quiz; please try again");
      return http::json_response(200, json::object{{"content", *checked}});
    } catch (const ai::ReplyError& error) {
      refuse_unreachable(error);
    }
  });
}

}  // namespace

void register_ai_queries(http::Router& router, Services& services) {
  router.route("/api/ai/query-stream")
      .post(
          endpoint(services,
                   {.log_message = "Error streaming an AI answer:", .operation = "POST /api/ai/query-stream"},
                   query_stream));
  router.route("/api/ai/query")
      .post(endpoint(services,
                     {.log_message = "Error answering an AI query:", .operation = "POST /api/ai/query"},
                     query_whole));
  router.route("/api/ai/generate")
      .post(endpoint(services,
                     {.log_message = "Error generating AI content:", .operation = "POST /api/ai/generate"},
                     generate));
}

}  // namespace tavrel::api
