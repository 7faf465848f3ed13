// HTTP request parsing as the server does it: the parser with the server's limits, then everything an
// endpoint may read from the request (path, query, cookies, JSON and form bodies, the client address)
// and the router's matching of the path.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "core/request_checks.hpp"
#include "core/request_context.hpp"
#include "core/responses.hpp"
#include "core/router.hpp"

namespace {

using namespace tavrel::http;

const Router& router() {
  static Router r = [] {
    Router made;
    auto echo = [](RequestContext& ctx) { return text_response(200, ctx.param("id") + ctx.param("groupId"), "text/plain"); };
    made.route("/api/users/{id}").get(echo).del(echo);
    made.route("/api/users/me").get(echo);
    made.route("/api/groups/{groupId}/invites/{id}").post(echo).method_not_allowed(MethodNotAllowed::kSlovenian);
    return made;
  }();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace bhttp = boost::beast::http;
  bhttp::request_parser<bhttp::string_body> parser;
  parser.header_limit(16 * 1024);
  parser.body_limit(64 * 1024);
  parser.eager(true);
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(data, size), ec);
  if (ec || !parser.is_done()) return 0;

  Request request = parser.release();
  const std::string client = client_address(request, "192.0.2.1", true);
  has_bad_escape(request.target());
  RequestContext ctx(std::move(request), client, false);
  ctx.query("a");
  ctx.cookies();
  ctx.json_body();
  ctx.form_fields();
  ctx.origin();
  percent_decode(ctx.path(), true);
  router().dispatch(ctx);
  return 0;
}
