#pragma once
// An answer that ends an endpoint early (401, 400, 403, 404, 409...). Checks throw it; endpoint()
// catches it and sends its response, so handlers read as a straight line of checks.
#include <exception>
#include <string>
#include <string_view>

#include "core/responses.hpp"

namespace tavrel::api {

class Refusal : public std::exception {
 public:
  explicit Refusal(http::Response response, std::string message = {})
      : response_(std::move(response)), message_(std::move(message)) {}
  const char* what() const noexcept override { return "request refused"; }
  const http::Response& response() const { return response_; }
  // The { error } text when the refusal was made by refuse(); empty otherwise.
  const std::string& message() const { return message_; }

 private:
  http::Response response_;
  std::string message_;
};

// Throws a Refusal answering { "error": message } with `status`.
[[noreturn]] void refuse(unsigned status, std::string_view message);

// The request body could not be read as a JSON object. Endpoints answer it through their failure
// path (their 500 answer), as they answer any other unexpected failure.
class MalformedBody : public std::runtime_error {
 public:
  MalformedBody() : std::runtime_error("the request body is not a JSON object") {}
};

}  // namespace tavrel::api
