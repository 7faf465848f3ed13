/*
 * Turns a FetchRequest into a request for the outgoing client and the client's errors into
 * ReplyError. Both public functions go through exchange() and differ only in whether they pass a
 * body handler. The running call's cancellation is read from the current thread, so a fetch handed
 * to a thread without the call's scope is not cut off with it.
 */
#include "ai/http_fetch.hpp"

#include "ai/address_policy.hpp"
#include "ai/cancellation.hpp"
#include "ai/reply_provider.hpp"
#include "net/outgoing_http.hpp"

namespace tavrel::ai {

namespace {

// The outgoing client's failures in the words the AI screens show.
[[noreturn]] void refuse(const net::OutgoingError& failure) {
  using Kind = net::OutgoingError::Kind;
  switch (failure.kind()) {
    case Kind::Stopped:
      // CallCancelled is a ReplyError too, so a caller that treats cancellation apart must catch
      // it first.
      throw CallCancelled();
    case Kind::TimedOut:
      throw ReplyError("The AI service did not answer in time");
    case Kind::TooLarge:
      throw ReplyError("The AI service's answer is too large");
    case Kind::RefusedAddress:
      throw ReplyError("The AI service address may not point to this machine or a private network");
    case Kind::BadAddress:
      throw ReplyError("The AI service address " + failure.detail());
    case Kind::Unreachable:
      break;
  }
  // Outside the switch so that a kind without a case still throws, as [[noreturn]] requires.
  throw ReplyError("The AI service could not be reached: " + failure.detail());
}

FetchResponse exchange(const FetchRequest& request, const BodyHandler* on_body) {
  net::OutgoingRequest out{.method = request.method,
                           .url = request.url,
                           .body = request.body,
                           .headers = request.headers,
                           .deadline = request.deadline,
                           .max_body_bytes = request.max_body_bytes};
  if (request.public_only) out.allow_address = is_public_address;
  // Every exchange of an AI call is cut off when the call is cancelled.
  out.stop = current_cancellation();
  try {
    auto answer = net::send(out, on_body);
    return {answer.status, std::move(answer.body)};
  } catch (const net::OutgoingError& failure) {
    // No return is needed after this, as refuse() always throws.
    refuse(failure);
  }
}

}  // namespace

FetchResponse fetch(const FetchRequest& request) { return exchange(request, nullptr); }

FetchResponse fetch_streaming(const FetchRequest& request, const BodyHandler& on_body) {
  return exchange(request, &on_body);
}

}  // namespace tavrel::ai
