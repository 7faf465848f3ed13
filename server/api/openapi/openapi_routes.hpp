#pragma once
// GET /api/openapi.json: the OpenAPI 3.1 description of the JSON API, made from the table in
// operations.txt beside this file (built into the program; a test holds it to the router's routes).
#include <string>
#include <string_view>

#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

extern const std::string_view kOpenApiTable;

// The description as JSON text from a table of "METHOD /path access summary" lines, where access is
// "session" or "public" (no session needed), with ",multipart" for file uploads.
std::string openapi_document(std::string_view table);

void register_openapi(http::Router& router, Services& services);

}  // namespace tavrel::api
