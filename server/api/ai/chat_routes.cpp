/*
 * Serves a user's stored AI conversation and answers new turns in it. Each handler first resolves
 * the session and then works only with rows whose userId is that session's user. A POST takes one
 * of two paths: a body with `role` and no `messages` just stores one turn, while a conversation is
 * checked, prepared through prepare_reply, has its newest turn stored and goes to run_ai_call,
 * whose callback stores the reply. The checks on the body run before the first write, so a body
 * that is refused stores nothing.
 */
#include "api/ai/chat_routes.hpp"

#include <memory>

#include "ai/reply_provider.hpp"
#include "api/ai/user_reply.hpp"
#include "api/common/ai_call.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/page.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::AIChatMessage;

constexpr std::string_view kUnauthorized = "Unauthorized - Please log in";
constexpr std::size_t kMaxModelLength = 200;
// A stored turn's largest size in bytes: the history is kept for good, so no turn may fill the store.
constexpr std::size_t kMaxMessageBytes = 32000;

// Hands back its argument, so the size check sits inside the store_message call and runs before
// anything is written. 32000 bytes pass, 32001 are refused with 400.
const boost::json::string& checked_content(const boost::json::string& content) {
  if (content.size() > kMaxMessageBytes) refuse(400, "Content is too long (at most 32000 bytes)");
  return content;
}

// The one owner filter behind listing, counting and deleting. Without it clear_history would
// delete other users' turns.
model::Query<AIChatMessage> own_messages(const std::string& user_id) {
  return model::Query<AIChatMessage>(model::eq(&AIChatMessage::userId, user_id));
}

// Returns what create gives back, not the local object, so the client is sent the record as the
// store reports it.
AIChatMessage store_message(Services& services, const std::string& user_id, std::string role, std::string content) {
  AIChatMessage message;
  message.userId = user_id;
  message.role = std::move(role);
  message.content = std::move(content);
  return services.store.aIChatMessage().create(message);
}

http::Response history(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx, kUnauthorized);
  // A window of the history, oldest first (`limit` and `cursor` choose it); `total` counts all of it.
  const auto page = page_request(ctx, kDefaultPageSize);
  auto messages = services.store.aIChatMessage().find_many(
      paged(own_messages(session.user.id), &AIChatMessage::createdAt, model::Order::Asc, page));
  // The count takes the owner filter without the page window: with 12 stored turns and limit=5 the
  // page holds 5 messages and `total` is 12.
  const std::int64_t total = services.store.aIChatMessage().count(own_messages(session.user.id));
  auto res =
      http::json_response(200, boost::json::object{{"messages", model::to_json_array(messages)}, {"total", total}});
  // The cursor must come from the field the query above sorts by; another field here would make
  // the next page skip or repeat turns.
  set_next_cursor(res, page, messages, &AIChatMessage::createdAt);
  return res;
}

http::Response clear_history(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx, kUnauthorized);
  const auto deleted = services.store.aIChatMessage().remove_many(own_messages(session.user.id));
  return http::json_response(200, boost::json::object{{"success", true},
                                                      {"deletedCount", deleted},
                                                      {"message", "Chat history deleted successfully"}});
}

// { role, content } without `messages`: one turn stored as it is (the streaming panel stores each
// of its turns this way), with no reply.
http::Response store_single_message(Services& services, const auth::Session& session,
                                    const boost::json::object& body) {
  const auto* role = body.if_contains("role");
  // The tests run left to right, so get_string is reached only for a value known to be a string. A
  // "system" turn cannot be stored this way.
  if (!role || !role->is_string() || (role->get_string() != "user" && role->get_string() != "assistant")) {
    refuse(400, "Role must be \"user\" or \"assistant\"");
  }
  const auto* content = body.if_contains("content");
  if (!content || !content->is_string() || content->get_string().empty()) refuse(400, "Content is required");
  auto message = store_message(services, session.user.id, std::string(role->get_string()),
                               std::string(checked_content(content->get_string())));
  return http::json_response(201, boost::json::object{{"message", message.to_json()}});
}

// The result is only a request: a model fixed in the user's settings wins over it in
// prepare_reply.
std::string model_name(const boost::json::object& body) {
  const auto* model = body.if_contains("model");
  if (!model || is_false_like(*model)) return "llama2";
  if (!model->is_string() || model->get_string().size() > kMaxModelLength) {
    refuse(400, "Invalid model: expected text of at most 200 characters");
  }
  return std::string(model->get_string());
}

http::Response chat_turn(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx, kUnauthorized);
  auto body = ctx.json_body();
  if (!body) throw MalformedBody();
  // A JSON body that is not an object, such as [] or 5, is read as an object without fields and so
  // ends at the 400 for a missing messages array.
  static const boost::json::object kNoFields;
  const auto& object = body->is_object() ? body->get_object() : kNoFields;
  // With both fields present `messages` wins and the top-level `role` is ignored.
  if (!object.contains("messages") && object.contains("role")) return store_single_message(services, session, object);

  const auto* messages = object.if_contains("messages");
  if (!messages || !messages->is_array() || messages->get_array().empty()) {
    refuse(400, "Messages array is required");
  }
  const auto& conversation = messages->get_array();
  const std::string model = model_name(object);
  // The newest turn is stored as the user's, whatever role the client gave it; it must be text.
  const auto* last = conversation.back().if_object();
  // A last element that is not an object, as in ["hi"], gives null here and is refused like one
  // without content.
  const auto* content = last ? last->if_contains("content") : nullptr;
  if (!content || !content->is_string()) refuse(400, "Invalid messages: the last message needs a text content");

  // The user's (or their teacher's) AI settings choose the service, may fix the model and add
  // the persona's line ahead of the conversation.
  auto prepared = prepare_reply(services, session.user.id, boost::json::array(conversation), model);
  // `content` still points into `body`, which is intact because prepare_reply was given a copy of
  // the array.
  auto user_message =
      store_message(services, session.user.id, "user", std::string(checked_content(content->get_string())));
  // A failing provider leaves the user's message stored and unanswered.
  return run_ai_call(services, ctx, session.user.id,
                     [&services, user_id = session.user.id, user_message, prepared](AiCall& call) {
                       // The call is deferred, so the callback works on its own copies of the user
                       // id, the stored message and the prepared reply, not on chat_turn's locals.
                       std::string reply = prepared.provider(call).reply(prepared.conversation, prepared.model);
                       // Stored only once the whole reply has come. `reply` is copied here and
                       // moved into the response last; moving it here would send the client an
                       // emptied text.
                       auto ai_message = store_message(services, user_id, "assistant", reply);
                       return http::json_response(200, boost::json::object{{"userMessage", user_message.to_json()},
                                                                           {"aiMessage", ai_message.to_json()},
                                                                           {"response", std::move(reply)}});
                     });
}

}  // namespace

// The handlers catch nothing themselves, so a Refusal or MalformedBody they throw passes out to
// the endpoint wrapper.
void register_ai_chat(http::Router& router, Services& services) {
  router.route("/api/ai/chat")
      .get(endpoint(services,
                    {.log_message = "Error fetching AI chat history:", .operation = "GET /api/ai/chat"},
                    history))
      .post(endpoint(services, {.log_message = "Error processing AI chat:", .operation = "POST /api/ai/chat"},
                     chat_turn))
      .del(endpoint(services,
                    {.log_message = "Error deleting AI chat history:", .operation = "DELETE /api/ai/chat"},
                    clear_history));
}

}  // namespace tavrel::api
