#pragma once
// Runs the AI part of a request on the AI call threads (ai/ai_calls.hpp): the worker thread is
// free at once, and the answer leaves when the call is done. A user with too many calls in flight
// gets 429, a full AI pool 503 with Retry-After; a client that goes away cancels its call.
//
//   return run_ai_call(services, ctx, session.user.id, [conversation, model](AiCall& call) {
//     std::string text = call.provider.reply(conversation, model);
//     return http::json_response(200, boost::json::object{{"response", text}});
//   });
//
// A streamed answer is written through call.reply (start_stream, write, end) and the work's return
// value is then dropped (a failure after the first piece breaks the stream off unfinished);
// PieceHandler returning call.reply.write(piece) stops the model when the
// client has gone. Exceptions become the endpoint's failure answer (a Refusal its own answer).
#include <functional>
#include <string>

#include "ai/reply_provider.hpp"
#include "api/services.hpp"
#include "core/request_context.hpp"

namespace tavrel::api {

struct AiCall {
  ai::ReplyProvider& provider;
  http::RequestContext& ctx;
  http::DeferredReply& reply;
};

using AiWork = std::function<http::Response(AiCall& call)>;

// Defers the request and returns a placeholder; the answer (also a 429 or 503 refusal) goes through
// the deferred reply.
http::Response run_ai_call(Services& services, http::RequestContext& ctx, const std::string& user_id,
                           AiWork work);

}  // namespace tavrel::api
