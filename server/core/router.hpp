#pragma once
// One router for every endpoint: method + path pattern with {param} segments.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/request_context.hpp"
#include "core/responses.hpp"

namespace tavrel::http {

using Handler = std::function<Response(RequestContext&)>;

// How a path answers a method it does not serve.
enum class MethodNotAllowed {
  kEmpty,      // 405 without a body (the English endpoints)
  kSlovenian,  // 405 { "error": "Metoda ni dovoljena." } (the course-side endpoints)
};

class Router {
 public:
  class Route {
   public:
    Route& get(Handler h) { return on(Verb::get, std::move(h)); }
    Route& post(Handler h) { return on(Verb::post, std::move(h)); }
    Route& put(Handler h) { return on(Verb::put, std::move(h)); }
    Route& patch(Handler h) { return on(Verb::patch, std::move(h)); }
    Route& del(Handler h) { return on(Verb::delete_, std::move(h)); }
    Route& on(Verb verb, Handler h);
    Route& method_not_allowed(MethodNotAllowed style);
    // Its POST may carry a file (a multipart form up to the upload limit rather than the body limit).
    Route& takes_files();

   private:
    friend class Router;
    std::vector<std::string> segments_;
    std::size_t index_ = 0;  // order of registration
    std::map<Verb, Handler> handlers_;
    MethodNotAllowed not_allowed_ = MethodNotAllowed::kEmpty;
    bool takes_files_ = false;
  };

  // Registers (or returns the already registered) route for a pattern such as
  // "/api/groups/{groupId}/invites".
  Route& route(std::string_view pattern);

  // Answers the request when a route's pattern matches its path; nullopt when no route matches.
  // Tells the context which route answered (RequestContext::route()).
  std::optional<Response> dispatch(RequestContext& ctx) const;
  bool matches(std::string_view path) const;
  // True when the route matching the path takes files (Route::takes_files).
  bool takes_files(std::string_view path) const;
  // The index of the route whose pattern matches the path (its place in patterns()).
  std::optional<std::size_t> route_index(std::string_view path) const;
  // Every route's pattern ("/api/groups/{groupId}/invites"), in order of registration.
  std::vector<std::string> patterns() const;
  // The methods a route answers (HEAD goes with GET), by pattern order.
  std::vector<Verb> methods(std::size_t route) const;

 private:
  const Route* find(std::string_view path, std::map<std::string, std::string, std::less<>>* params) const;
  std::vector<std::unique_ptr<Route>> routes_;
};

}  // namespace tavrel::http
