#include "ai/http_fetch.hpp"

#include <openssl/ssl.h>

#include <array>
#include <exception>
#include <optional>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/url/parse.hpp>

#include "ai/address_policy.hpp"
#include "ai/cancellation.hpp"
#include "ai/reply_provider.hpp"

namespace tavrel::ai {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

struct Target {
  bool tls = false;
  std::string host;         // for resolving and TLS verification (no brackets around IPv6)
  std::string port;
  std::string host_header;  // as sent in Host
  std::string path;         // path and query
};

Target parse_target(const std::string& url) {
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed) throw ReplyError("The AI service address is not a valid URL");
  const auto& u = *parsed;
  Target t;
  if (u.scheme() == "https") {
    t.tls = true;
  } else if (u.scheme() != "http") {
    throw ReplyError("The AI service address must start with http:// or https://");
  }
  t.host = u.host_address();
  if (t.host.empty()) throw ReplyError("The AI service address has no host");
  t.port = u.has_port() ? std::string(u.port()) : (t.tls ? "443" : "80");
  t.host_header = std::string(u.encoded_host_and_port());
  t.path = std::string(u.encoded_path());
  if (t.path.empty()) t.path = "/";
  if (u.has_query()) t.path += "?" + std::string(u.encoded_query());
  return t;
}

class Exchange {
 public:
  Exchange(const FetchRequest& request, const BodyHandler* on_body)
      : request_(request), on_body_(on_body), target_(parse_target(request.url)) {}

  FetchResponse run() {
    asio::io_context ioc;
    std::exception_ptr failure;
    bool finished = false;
    asio::co_spawn(ioc, perform(ioc), [&](std::exception_ptr e) {
      failure = e;
      finished = true;
    });
    // The call this exchange belongs to may be cancelled from another thread: stopping the
    // context ends the wait at once.
    Cancellation* cancellation = current_cancellation();
    if (cancellation && !cancellation->set_running([&ioc] { ioc.stop(); })) {
      throw CallCancelled();
    }
    // The socket operations carry the deadline themselves; this bounds name resolution as well.
    ioc.run_until(request_.deadline + std::chrono::seconds(1));
    if (cancellation) cancellation->set_running(nullptr);
    if (cancellation && cancellation->cancelled()) throw CallCancelled();
    if (!finished) throw ReplyError("The AI service did not answer in time");
    if (failure) std::rethrow_exception(failure);
    return std::move(response_);
  }

 private:
  asio::awaitable<void> perform(asio::io_context& ioc) {
    try {
      tcp::resolver resolver(ioc);
      auto endpoints = co_await resolver.async_resolve(target_.host, target_.port, asio::use_awaitable);
      if (request_.public_only) {
        for (const auto& entry : endpoints) {
          if (!is_public_address(entry.endpoint().address())) {
            throw ReplyError("The AI service address may not point to this machine or a private network");
          }
        }
      }
      if (target_.tls) {
        asio::ssl::context tls(asio::ssl::context::tls_client);
        tls.set_default_verify_paths();
        tls.set_verify_mode(asio::ssl::verify_peer);
        beast::ssl_stream<beast::tcp_stream> stream(ioc, tls);
        if (!SSL_set_tlsext_host_name(stream.native_handle(), target_.host.c_str())) {
          throw ReplyError("Could not set the TLS server name");
        }
        stream.set_verify_callback(asio::ssl::host_name_verification(target_.host));
        beast::get_lowest_layer(stream).expires_at(request_.deadline);
        co_await beast::get_lowest_layer(stream).async_connect(endpoints, asio::use_awaitable);
        co_await stream.async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
        co_await talk(stream, beast::get_lowest_layer(stream));
      } else {
        beast::tcp_stream stream(ioc);
        stream.expires_at(request_.deadline);
        co_await stream.async_connect(endpoints, asio::use_awaitable);
        co_await talk(stream, stream);
      }
    } catch (const ReplyError&) {
      throw;
    } catch (const boost::system::system_error& e) {
      if (e.code() == beast::error::timeout) throw ReplyError("The AI service did not answer in time");
      throw ReplyError("The AI service could not be reached: " + e.code().message());
    }
  }

  template <class Stream>
  asio::awaitable<void> talk(Stream& stream, beast::tcp_stream& tcp) {
    bhttp::request<bhttp::string_body> message{request_.method, target_.path, 11};
    message.set(bhttp::field::host, target_.host_header);
    message.set(bhttp::field::user_agent, "tavrel-server");
    message.set(bhttp::field::connection, "close");
    if (!request_.body.empty()) message.set(bhttp::field::content_type, "application/json");
    for (const auto& [name, value] : request_.headers) message.set(name, value);
    message.body() = request_.body;
    message.prepare_payload();
    tcp.expires_at(request_.deadline);
    co_await bhttp::async_write(stream, message, asio::use_awaitable);

    beast::flat_buffer buffer;
    bhttp::response_parser<bhttp::buffer_body> parser;
    parser.body_limit(boost::none);  // counted below, where streamed bodies are not limited
    co_await bhttp::async_read_header(stream, buffer, parser, asio::use_awaitable);
    response_.status = parser.get().result_int();
    const bool streamed = on_body_ && response_.status >= 200 && response_.status < 300;

    std::array<char, 16 * 1024> chunk;
    while (!parser.is_done()) {
      parser.get().body().data = chunk.data();
      parser.get().body().size = chunk.size();
      beast::error_code ec;
      // Some bytes at a time: a streamed answer is handed on as it arrives, and a server that keeps
      // the connection open after its last line does not hold the reader.
      co_await bhttp::async_read_some(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
      if (ec == bhttp::error::need_buffer) ec = {};
      if (ec) throw boost::system::system_error(ec);
      const std::string_view piece(chunk.data(), chunk.size() - parser.get().body().size);
      if (streamed) {
        if (!piece.empty() && !(*on_body_)(piece)) co_return;
      } else {
        if (response_.body.size() + piece.size() > request_.max_body_bytes) {
          throw ReplyError("The AI service's answer is too large");
        }
        response_.body.append(piece);
      }
    }
  }

  const FetchRequest& request_;
  const BodyHandler* on_body_;
  Target target_;
  FetchResponse response_;
};

}  // namespace

FetchResponse fetch(const FetchRequest& request) { return Exchange(request, nullptr).run(); }

FetchResponse fetch_streaming(const FetchRequest& request, const BodyHandler& on_body) {
  return Exchange(request, &on_body).run();
}

}  // namespace tavrel::ai
