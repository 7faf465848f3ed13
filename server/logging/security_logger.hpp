#pragma once

#include <string_view>

#include "logging/logger.hpp"

namespace tavrel {

// Fixed security events, each written through the shared logger with a "SECURITY: " message.
class SecurityLogger {
 public:
  explicit SecurityLogger(Logger& target) : target_(target) {}

  void suspiciousActivity(std::string_view message, const LogFields& fields = {});
  void rateLimitExceeded(std::string_view ip, std::string_view endpoint);
  void authFailure(std::string_view message, const LogFields& fields = {});
  void inputSanitization(std::string_view original, std::string_view sanitized, std::string_view reason);
  // The token is a secret and is never written; the session id is written as a short fingerprint.
  void csrfViolation(std::string_view sessionId, std::string_view token);
  void xssAttempt(std::string_view input, std::string_view userId);

 private:
  Logger& target_;
};

SecurityLogger& securityLogger();

// First 12 hex digits of the SHA-256 of a value: enough to tell records apart, useless to replay.
std::string fingerprint(std::string_view secret);

}  // namespace tavrel
