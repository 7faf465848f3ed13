#pragma once
// The HTTP answers of the long-polling transport and the protocol's error answers.
#include <string>
#include <string_view>

#include "core/http_types.hpp"

namespace tavrel::realtime::engine {

// The protocol's error codes, sent as {"code":N,"message":"..."}.
enum class ErrorCode { UnknownTransport = 0, UnknownSid = 1, BadHandshakeMethod = 2, BadRequest = 3, Forbidden = 4,
                       UnsupportedProtocolVersion = 5 };

http::Response error_reply(ErrorCode code, unsigned status = 400);
std::string_view error_message(ErrorCode code);
// A long-polling GET answer carrying encoded packets.
http::Response payload_reply(std::string body);
// The answer to a long-polling POST whose packets were taken.
http::Response ok_reply();

}  // namespace tavrel::realtime::engine
