#pragma once
// The HTTP message types shared by the server, the router and the endpoints.
#include <boost/beast/http.hpp>

namespace tavrel::http {

namespace bhttp = boost::beast::http;
using Request = bhttp::request<bhttp::string_body>;
using Response = bhttp::response<bhttp::string_body>;
using Verb = bhttp::verb;
using Status = bhttp::status;
using Field = bhttp::field;

}  // namespace tavrel::http
