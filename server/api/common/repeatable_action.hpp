#pragma once
// Study actions a client may send twice (queued while offline) carry an `Idempotency-Key` header;
// the action and its receipt are written in one transaction, and a repeat is answered as done
// without being recorded again.
#include <functional>
#include <optional>
#include <string>

#include "core/request_context.hpp"
#include "core/responses.hpp"
#include "model/store.hpp"

namespace tavrel::api {

// The request's action id, if it carries one; a malformed one is refused with 400.
std::optional<std::string> repeatable_action_id(const http::RequestContext& ctx);

// Runs `write` (the action's writes) in one locking transaction with the action's receipt, holding the
// user's row locked throughout (one user's actions run one after the other), and answers
// what `answer` makes of it; a repeat of an action already recorded runs neither and answers 200
// { "success": true, "alreadyRecorded": true }.
http::Response record_once(model::Store& store, const http::RequestContext& ctx, const std::string& user_id,
                           const std::function<void(model::Repositories&)>& write,
                           const std::function<http::Response()>& answer);

}  // namespace tavrel::api
