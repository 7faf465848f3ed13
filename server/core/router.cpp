/*
 * Maps a request path to a route and runs the handler for its method. Patterns and paths are cut
 * into segments by the same function, and find() picks the best route for the lookups as well as
 * for dispatch(), so they agree on which route a path belongs to. A route's index is its place in
 * routes_, which patterns() and methods() rely on; routes are added and not removed.
 */
#include "core/router.hpp"

namespace tavrel::http {

namespace {

// Empty segments are skipped, so "/a//b/" and "/a/b" are the same path and "/" has no segments.
// The views point into the argument, which must outlive them.
std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < path.size()) {
    if (path[start] == '/') {
      ++start;
      continue;
    }
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    out.push_back(path.substr(start, end - start));
    start = end;
  }
  return out;
}

// A name is required between the braces: "{}" counts as a literal segment.
bool is_param(std::string_view segment) {
  return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

}  // namespace

Router::Route& Router::Route::on(Verb verb, Handler h) {
  handlers_[verb] = std::move(h);
  return *this;
}

Router::Route& Router::Route::method_not_allowed(MethodNotAllowed style) {
  not_allowed_ = style;
  return *this;
}

Router::Route& Router::Route::takes_files() {
  takes_files_ = true;
  return *this;
}

Router::Route& Router::route(std::string_view pattern) {
  std::vector<std::string> segments;
  for (auto s : split_path(pattern)) segments.emplace_back(s);
  // Segments are compared as text, parameter names included, so "/x/{a}" and "/x/{b}" become two
  // routes. Routes live behind unique_ptr, so returned references stay valid as the vector grows.
  for (auto& r : routes_) {
    if (r->segments_ == segments) return *r;
  }
  auto r = std::make_unique<Route>();
  r->segments_ = std::move(segments);
  r->index_ = routes_.size();
  routes_.push_back(std::move(r));
  return *routes_.back();
}

const Router::Route* Router::find(std::string_view path,
                                  std::map<std::string, std::string, std::less<>>* params) const {
  auto parts = split_path(path);
  const Route* best = nullptr;
  // Starting at -1 lets a pattern with no literals win, such as "/" or "/{id}". The strict
  // comparison below leaves a tie to the route registered first.
  int best_literals = -1;
  for (auto& r : routes_) {
    if (r->segments_.size() != parts.size()) continue;
    int literals = 0;
    bool ok = true;
    for (std::size_t i = 0; i < parts.size() && ok; ++i) {
      if (is_param(r->segments_[i])) continue;
      if (r->segments_[i] != parts[i]) ok = false;
      ++literals;
    }
    // The most specific pattern wins: "/api/users/me" before "/api/users/{id}".
    if (ok && literals > best_literals) {
      best = r.get();
      best_literals = literals;
    }
  }
  if (best && params) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const auto& seg = best->segments_[i];
      // Decoding comes after splitting, so an escaped slash stays inside its parameter: "a%2Fb"
      // arrives as "a/b". A '+' stays a '+'. Literal segments are compared undecoded.
      if (is_param(seg)) (*params)[seg.substr(1, seg.size() - 2)] = percent_decode(parts[i], false);
    }
  }
  return best;
}

bool Router::matches(std::string_view path) const {
  return find(path, nullptr) != nullptr;
}

bool Router::takes_files(std::string_view path) const {
  const Route* r = find(path, nullptr);
  return r && r->takes_files_;
}

std::optional<std::size_t> Router::route_index(std::string_view path) const {
  if (const Route* r = find(path, nullptr)) return r->index_;
  return std::nullopt;
}

std::vector<std::string> Router::patterns() const {
  std::vector<std::string> out;
  for (auto& r : routes_) {
    std::string pattern;
    for (auto& s : r->segments_) pattern += "/" + s;
    out.push_back(pattern.empty() ? "/" : pattern);
  }
  return out;
}

// Throws std::out_of_range for an index that is not a route. The order is that of the Verb enum,
// not of registration.
std::vector<Verb> Router::methods(std::size_t route) const {
  std::vector<Verb> out;
  for (auto& [verb, _] : routes_.at(route)->handlers_) out.push_back(verb);
  return out;
}

std::optional<Response> Router::dispatch(RequestContext& ctx) const {
  std::map<std::string, std::string, std::less<>> params;
  const Route* r = find(ctx.path(), &params);
  if (!r) return std::nullopt;
  // Set before the method check, so a 405 is also attributed to its route.
  ctx.set_route(r->index_);
  auto verb = ctx.method();
  auto it = r->handlers_.find(verb);
  // HEAD is answered like GET, without the body.
  if (it == r->handlers_.end() && verb == Verb::head) it = r->handlers_.find(Verb::get);
  if (it == r->handlers_.end()) {
    Response res = r->not_allowed_ == MethodNotAllowed::kSlovenian
                       ? error_response(405, "Metoda ni dovoljena.")
                       : empty_response(405);
    std::string allow;
    for (auto& [v, _] : r->handlers_) {
      if (!allow.empty()) allow += ", ";
      allow += std::string(boost::beast::http::to_string(v));
    }
    res.set(Field::allow, allow);
    return res;
  }
  // The handler reads its path parameters through the context, so they must be in place before the
  // call.
  ctx.set_params(std::move(params));
  return it->second(ctx);
}

}  // namespace tavrel::http
