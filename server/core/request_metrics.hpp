#pragma once
// Requests answered, by route pattern (never the raw path: ids would make the series unbounded),
// method and status, with a latency histogram per route. The table of routes is fixed when the server
// starts, so recording a request is a few atomic additions and takes no lock.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/metrics.hpp"
#include "core/http_types.hpp"

namespace tavrel::http {

class RequestMetrics {
 public:
  // `routes`: the router's patterns in route order (Router::patterns()); two more rows follow them,
  // static_route() for the web client's files and other_route() for everything else.
  explicit RequestMetrics(std::vector<std::string> routes);
  ~RequestMetrics();

  std::size_t static_route() const { return names_.size() - 2; }
  std::size_t other_route() const { return names_.size() - 1; }
  const std::string& route_name(std::size_t route) const;

  void record(std::size_t route, Verb method, unsigned status, std::chrono::steady_clock::duration took) noexcept;
  void write(metrics::TextWriter& out) const;

 private:
  struct Row;
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<Row>> rows_;
};

}  // namespace tavrel::http
