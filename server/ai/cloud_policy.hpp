#pragma once
// Cloud models are paid for with the operator's key: they are used only when an administrator has
// allowed them, and each user only a number of times a day. The provider asks the policy before
// every cloud call, for the user whose call is running (AiCalls records it).
#include <string>

#include "ai/reply_provider.hpp"

namespace tavrel::ai {

// The cloud call may not be made; `status` is the HTTP answer an endpoint gives (403 not allowed,
// 429 quota used up) and the message says why.
class CloudRefused : public ReplyError {
 public:
  CloudRefused(unsigned status, const std::string& message) : ReplyError(message), status_(status) {}
  unsigned status() const { return status_; }

 private:
  unsigned status_;
};

class CloudPolicy {
 public:
  virtual ~CloudPolicy() = default;
  // Counts the call against the user's day, or throws CloudRefused. `user_id` is empty outside a
  // user's call.
  virtual void admit(const std::string& user_id, const std::string& model) = 0;
};

// The user whose AI call runs on this thread ("" when none).
const std::string& current_call_user();

class CallUserScope {
 public:
  explicit CallUserScope(std::string user_id);
  ~CallUserScope();
  CallUserScope(const CallUserScope&) = delete;
  CallUserScope& operator=(const CallUserScope&) = delete;

 private:
  std::string previous_;
};

}  // namespace tavrel::ai
