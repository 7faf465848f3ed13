/*
 * Answers a teacher's AI request, whose `type` picks chat, task writing or class analysis. Each
 * branch checks its input and builds its prompt first, so a refused request never reaches the
 * model. All three then go through ask, which prepares the reply and runs the model call on the AI
 * call threads; the branch's own lambda shapes the returned text into JSON there. A class without
 * students is answered directly, with no model call.
 */
#include "api/teacher/teacher_ai_routes.hpp"

#include "ai/reply_provider.hpp"
#include "analytics/class_insights.hpp"
#include "api/ai/user_reply.hpp"
#include "api/common/ai_call.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"
#include "api/teacher/teacher_access.hpp"
#include "api/teacher/teacher_ai_prompts.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

namespace json = boost::json;

constexpr std::size_t kMaxMessageChars = 4000;
constexpr std::size_t kMaxTopicChars = 200;

// Builds a fresh conversation of two messages, the standing instruction and this one text; earlier
// chat turns are not added, so each question has to make sense alone.
ai::Conversation asking(std::string text) {
  return ai::Conversation{json::object{{"role", "system"}, {"content", teacher_assistant_instruction()}},
                          json::object{{"role", "user"}, {"content", std::move(text)}}};
}

// An absent field takes `fallback`, which runs through the same comparison and so must itself be
// in `allowed`. The match is exact, and a refusal lists the choices, as in "one of beginner,
// intermediate, advanced". Nothing is returned after refuse_field, so it has to throw.
std::string one_of(const JsonBody& body, std::string_view name,
                   std::initializer_list<std::string_view> allowed, std::string_view fallback) {
  auto value = body.text(name, 40).value_or(std::string(fallback));
  for (auto a : allowed)
    if (value == a) return value;
  std::string expected;
  for (auto a : allowed) expected += (expected.empty() ? "" : ", ") + std::string(a);
  body.refuse_field(name, "one of " + expected);
}

// Asks the model on the AI call threads; `answer` turns its text into the endpoint's answer.
http::Response ask(Services& services, http::RequestContext& ctx, const Staff& staff, std::string prompt,
                   std::function<json::object(std::string)> answer) {
  // Prepared before the hand-over and then moved into the lambda together with `answer`, so the AI
  // thread depends on no local of this function.
  auto reply = prepare_reply(services, staff.id(), asking(std::move(prompt)));
  return run_ai_call(services, ctx, staff.id(),
                     [reply = std::move(reply), answer = std::move(answer)](AiCall& call) {
                       try {
                         return http::json_response(
                             200, answer(reply.provider(call).reply(reply.conversation, reply.model)));
                       } catch (const ai::ReplyError& error) {
                         // Has to throw, as no response is returned after it. Errors of other
                         // types leave the lambda unchanged.
                         refuse_unreachable(error);
                       }
                     });
}

http::Response teacher_ai(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto body = JsonBody::parse(ctx);
  const auto type = body.required_text("type", 40, "type is required");
  if (type == "chat") {
    auto message = trim(body.required_text("message", kMaxMessageChars, "Message is required"));
    // Checked again because a message of blanks is empty only after trimming.
    if (message.empty()) refuse(400, "Message is required");
    return ask(services, ctx, staff, std::move(message), [](std::string text) {
      return json::object{{"reply", std::move(text)}};
    });
  }
  if (type == "generate-task") {
    auto topic = trim(body.required_text("topic", kMaxTopicChars, "Topic is required"));
    if (topic.empty()) refuse(400, "Topic is required");
    const auto difficulty =
        one_of(body, "difficulty", {"beginner", "intermediate", "advanced"}, "intermediate");
    const auto question_type =
        one_of(body, "questionType", {"multiple-choice", "short-answer", "essay"}, "multiple-choice");
    return ask(services, ctx, staff, task_prompt(topic, difficulty, question_type), [](std::string text) {
      return json::object{{"task", read_task(text)}};
    });
  }
  if (type == "analyze-class") {
    // One moment serves both the student insights and the topic figures, so their time windows
    // line up.
    const auto now = model::now();
    const auto students = analytics::class_insights(services.store, taught_courses(services, staff), now);
    // Uses the same `summary` key as a real analysis, so the client needs no special case for an
    // empty class.
    if (students.empty()) {
      return http::json_response(
          200,
          json::object{
              {"summary", "V vaših tečajih še ni vpisanih učencev, zato razreda še ni mogoče analizirati."}});
    }
    const auto figures = analytics::class_figures(students);
    const auto topics =
        analytics::topic_figures(services.store, model::pluck(students, &analytics::StudentInsight::id), now);
    return ask(services, ctx, staff, class_analysis_prompt(figures, topics), [](std::string text) {
      return json::object{{"summary", std::move(text)}};
    });
  }
  body.refuse_field("type", "chat, generate-task or analyze-class");
}

}  // namespace

void register_teacher_ai(http::Router& router, Services& services) {
  router.route("/api/teacher/ai")
      .post(endpoint(services, {.log_message = "Error answering the teacher's AI request:"}, teacher_ai));
}

}  // namespace tavrel::api
