/*
 * Turns a plain-text table of operations into one OpenAPI 3.1 document and serves it as JSON.
 * openapi_document reads the table line by line, groups methods under their path and lets
 * operation build each entry, while path_parameters supplies the names in braces. The finished
 * text is made once, when the route is registered, and each request then answers from that shared
 * copy. A malformed table throws std::logic_error out of register_openapi.
 */
#include "api/openapi/openapi_routes.hpp"

#include <cctype>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/responses.hpp"

namespace tavrel::api {

namespace {

namespace json = boost::json;

// The cast to unsigned char matters: std::tolower has undefined behaviour for a negative char,
// which a non-ASCII byte can be.
std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Collects the names between braces in path order: "/api/a/{x}/b/{y}" gives x, then y. A path
// without braces gives an empty list, which the caller takes as "no parameters".
std::vector<std::string> path_parameters(const std::string& path) {
  std::vector<std::string> names;
  for (auto open = path.find('{'); open != std::string::npos; open = path.find('{', open + 1)) {
    names.push_back(path.substr(open + 1, path.find('}', open) - open - 1));
  }
  return names;
}

// Expects `method` in lower case and a path that starts with "/api/", since the fixed offsets 4
// and 5 below count on that prefix. openapi_document ensures both before it calls.
json::object operation(const std::string& method, const std::string& path, const std::string& access,
                       const std::string& summary) {
  // The tag is the first segment after "/api/": in "/api/parent/students" the next slash is at 11,
  // so 11 - 5 = 6 characters give "parent". With no further slash the rest of the path is the tag.
  const auto tag = path.substr(5, path.find('/', 5) == std::string::npos ? std::string::npos : path.find('/', 5) - 5);
  std::string id = method;
  // Starting at offset 4 keeps the slash, which becomes the underscore after the method: "get"
  // with "/api/parent/students" gives "get_parent_students". Braces and hyphens turn into
  // underscores too.
  for (char c : path.substr(4)) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  json::object op{{"tags", json::array{json::string(tag)}},
                  {"summary", summary},
                  {"operationId", id},
                  {"responses", json::object{{"200", {{"$ref", "#/components/responses/Json"}}},
                                             {"default", {{"$ref", "#/components/responses/Error"}}}}}};
  // In OpenAPI an empty security list on an operation overrides the document-wide requirement, so
  // a public operation needs no session cookie. Other operations inherit that requirement by
  // having no "security" key.
  if (access.starts_with("public")) op["security"] = json::array{};
  if (method == "post" || method == "put" || method == "patch") {
    const char* type = access.ends_with(",multipart") ? "multipart/form-data" : "application/json";
    op["requestBody"] = {{"content", {{type, {{"schema", {{"type", "object"}}}}}}}};
  }
  return op;
}

}  // namespace

std::string openapi_document(std::string_view table) {
  json::object paths;
  std::istringstream lines{std::string(table)};
  std::string line;
  while (std::getline(lines, line)) {
    // Only empty lines and those with '#' in the first column are skipped; a line of nothing but
    // blanks goes on and fails the check below.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string method, path, access, summary;
    fields >> method >> path >> access;
    // std::ws drops the blanks after the access word, so the summary is the rest of the line with
    // its inner spaces kept.
    std::getline(fields >> std::ws, summary);
    if (path.empty() || access.empty() || summary.empty() || !path.starts_with("/api/")) {
      throw std::logic_error("malformed line in the API description: " + line);
    }
    // A new key starts as null and is made an object once; a later line with the same path finds
    // that object, so GET and POST of one path end up side by side.
    auto& slot = paths[path];
    if (!slot.is_object()) slot.emplace_object();
    auto& item = slot.as_object();
    // Parameters belong to the path item and so apply to each of its methods; the first line of a
    // path writes them and later ones leave them alone.
    if (!item.contains("parameters") && !path_parameters(path).empty()) {
      json::array parameters;
      for (auto& name : path_parameters(path)) {
        parameters.push_back({{"name", name}, {"in", "path"}, {"required", true}, {"schema", {{"type", "string"}}}});
      }
      item["parameters"] = std::move(parameters);
    }
    // The method is the key within the path item, so a repeated method and path replaces the
    // earlier entry.
    item[lower(method)] = operation(lower(method), path, access, summary);
  }
  json::object doc{
      {"openapi", "3.1.0"},
      {"info",
       {{"title", "Tavrel API"},
        {"version", "0.1.0"},
        {"description",
         "The JSON API of the Tavrel learning portal. Requests are signed in by the session cookie; "
         "state-changing requests from a page must come from the server's own origin (or an allowed one). "
         "Errors answer { \"error\": message }, with \"details\" for invalid input."}}},
      {"servers", json::array{{{"url", "/"}}}},
      {"security", json::array{{{"session", json::array{}}}}},
      {"components",
       {{"securitySchemes",
         {{"session",
           {{"type", "apiKey"},
            {"in", "cookie"},
            {"name", "tavrel.session-token"},
            {"description", "Set by signing in (POST /api/auth/callback/credentials); over HTTPS behind a "
                            "trusted proxy the cookie is __Secure-tavrel.session-token."}}}}},
        {"schemas",
         {{"Error",
           {{"type", "object"},
            {"required", json::array{"error"}},
            {"properties", {{"error", {{"type", "string"}}}, {"details", json::object{}}}}}}}},
        {"responses",
         {{"Json", {{"description", "The answer as JSON."}, {"content", {{"application/json", {{"schema", json::object{}}}}}}}},
          {"Error",
           {{"description", "A refusal or a failure: 400 invalid input, 401 not signed in, 403 not allowed, "
                            "404 not found, 409 conflict, 413 too large, 429 too many requests, 503 busy "
                            "(with Retry-After)."},
            {"content", {{"application/json", {{"schema", {{"$ref", "#/components/schemas/Error"}}}}}}}}}}}}},
      {"paths", std::move(paths)},
  };
  return json::serialize(doc);
}

void register_openapi(http::Router& router, Services&) {
  // Made once, at start: a malformed table stops the server instead of serving half a description.
  auto document = std::make_shared<const std::string>(openapi_document(kOpenApiTable));
  // The handler captures the shared pointer by value, which keeps the text alive after this
  // function returns.
  router.route("/api/openapi.json").get([document](http::RequestContext&) {
    auto res = http::text_response(200, *document, "application/json");
    res.set(http::Field::cache_control, "public, max-age=300");
    return res;
  });
}

}  // namespace tavrel::api
