#pragma once
// What one user's AI call is made with: their own (or, for a student with a teacher, the teacher's)
// service and model from the AI settings, the persona and language line, and any learning material
// ahead of the conversation. The call itself runs through run_ai_call (api/common/ai_call.hpp).
#include <memory>
#include <string>
#include <string_view>

#include "ai/reply_provider.hpp"
#include "api/common/ai_call.hpp"
#include "api/services.hpp"

namespace tavrel::api {

struct UserReply {
  std::shared_ptr<ai::ReplyProvider> own;  // null: the server's services
  std::string model;
  ai::Conversation conversation;

  ai::ReplyProvider& provider(AiCall& call) const { return own ? *own : call.provider; }
};

// Reads the settings (on the worker thread, before the call is deferred). The model is the one the
// settings fix, else `requested`, else the server's default.
UserReply prepare_reply(Services& services, const std::string& user_id, ai::Conversation conversation,
                        std::string_view requested_model = {}, std::string_view material = {});

// The honest answer when no AI service could answer: what failed and which settings an
// administrator changes. A cloud refusal (not allowed, quota), a failure of the user's own service and
// a cancelled call are rethrown for run_ai_call to answer.
[[noreturn]] void refuse_unreachable(const ai::ReplyError& error);

}  // namespace tavrel::api
