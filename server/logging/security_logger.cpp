/*
 * Turns security events into log records with a fixed message and a level chosen per event.
 * Variable data goes into fields, so records of one kind can be found by their message. Each
 * message literal begins with the text of kSecurityPrefix, which is how the logger recognises a
 * security event; a new event has to do the same.
 */
#include "logging/security_logger.hpp"

#include <openssl/sha.h>

#include <fmt/format.h>

#include "logging/redact.hpp"

namespace tavrel {

namespace {
// The record's "message" is the fixed event text, so the caller's message travels as "detail".
LogFields withMessage(std::string_view message, const LogFields& fields) {
  LogFields merged;
  merged["detail"] = message;
  // Copied after "detail" is set, so a caller's own field named "detail" replaces the message.
  for (const auto& [key, value] : fields) merged[key] = value;
  return merged;
}
}  // namespace

std::string fingerprint(std::string_view secret) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), digest);
  std::string hex;
  // Six bytes at two digits each give the 12 characters; the zero padding keeps byte 0x0a as "0a",
  // so the length is constant.
  for (int i = 0; i < 6; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

void SecurityLogger::suspiciousActivity(std::string_view message, const LogFields& fields) {
  target_.warn("SECURITY: Suspicious activity detected", withMessage(message, fields));
}

void SecurityLogger::rateLimitExceeded(std::string_view ip, std::string_view endpoint) {
  target_.warn("SECURITY: Rate limit exceeded", {{"ip", ip}, {"endpoint", endpoint}});
}

void SecurityLogger::authFailure(std::string_view message, const LogFields& fields) {
  target_.warn("SECURITY: Authentication failure", withMessage(message, fields));
}

void SecurityLogger::inputSanitization(std::string_view original, std::string_view sanitized,
                                       std::string_view reason) {
  // Logged at debug level, so these events are dropped at the default level, info.
  target_.debug("SECURITY: Input sanitized",
                {{"original", original}, {"sanitized", sanitized}, {"reason", reason}});
}

void SecurityLogger::csrfViolation(std::string_view sessionId, std::string_view token) {
  // An empty session id stays empty, so a missing session isn't mistaken for a real fingerprint.
  target_.error("SECURITY: CSRF violation detected",
                {{"sessionId", sessionId.empty() ? std::string() : "sha256:" + fingerprint(sessionId)},
                 {"token", kRedacted}});
}

void SecurityLogger::xssAttempt(std::string_view input, std::string_view userId) {
  target_.warn("SECURITY: Potential XSS attempt detected", {{"input", input}, {"userId", userId}});
}

SecurityLogger& securityLogger() {
  // Built on the first call, and logger() with it; C++ makes this initialisation happen once even
  // when threads race.
  static SecurityLogger shared(logger());
  return shared;
}

}  // namespace tavrel
