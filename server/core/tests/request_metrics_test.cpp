/*
 * Records made-up requests into a RequestMetrics, renders it as Prometheus text and looks for
 * whole lines in the result. record takes the route as an index into the pattern list given to the
 * constructor; static_route() and other_route() give the indexes for requests outside that list.
 * The last test feeds the TextWriter directly, to check escaping alone.
 */
#include "core/request_metrics.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace tavrel;
using namespace std::chrono_literals;

namespace {

// Matches a complete line, so an expected value of 2 is not found in a line ending in 20. The
// second test is for the first line of the text, which has no newline before it.
bool has_line(const std::string& text, const std::string& line) {
  return text.find("\n" + line + "\n") != std::string::npos || text.starts_with(line + "\n");
}

std::string render(const http::RequestMetrics& m) {
  metrics::TextWriter out;
  m.write(out);
  return out.text();
}

}  // namespace

TEST(RequestMetrics, CountsByRoutePatternMethodAndStatus) {
  http::RequestMetrics m({"/api/health", "/api/users/{id}"});
  m.record(1, http::Verb::get, 200, 3ms);
  m.record(1, http::Verb::get, 200, 3ms);
  m.record(1, http::Verb::delete_, 403, 1ms);
  m.record(m.static_route(), http::Verb::get, 304, 0ms);
  m.record(m.other_route(), http::Verb::post, 418, 0ms);  // a status outside the table: its class
  const std::string text = render(m);

  EXPECT_TRUE(has_line(text, R"(tavrel_http_requests_total{route="/api/users/{id}",method="GET",status="200"} 2)"));
  EXPECT_TRUE(has_line(text, R"(tavrel_http_requests_total{route="/api/users/{id}",method="DELETE",status="403"} 1)"));
  EXPECT_TRUE(has_line(text, R"(tavrel_http_requests_total{route="static",method="GET",status="304"} 1)"));
  EXPECT_TRUE(has_line(text, R"(tavrel_http_requests_total{route="other",method="POST",status="4xx"} 1)"));
  // A route nobody asked for writes no series.
  EXPECT_EQ(text.find(R"(route="/api/health")"), std::string::npos);
  EXPECT_TRUE(has_line(text, "# TYPE tavrel_http_requests_total counter"));
}

TEST(RequestMetrics, LatencyBucketsAreCumulativeAndEndInTheCount) {
  http::RequestMetrics m({"/api/x"});
  // A bucket counts the requests at or under its bound: 2 ms first shows at 0.005, 40 ms joins at
  // 0.05 and 30 s appears in +Inf only, so the buckets checked below read 0, 1, 2, 2 and 3.
  m.record(0, http::Verb::get, 200, 2ms);     // le 0.005
  m.record(0, http::Verb::get, 200, 40ms);    // le 0.05
  m.record(0, http::Verb::get, 200, 30s);     // beyond the last bound
  const std::string text = render(m);
  const std::string bucket = R"(tavrel_http_request_duration_seconds_bucket{route="/api/x",le=")";
  EXPECT_TRUE(has_line(text, bucket + R"(0.001"} 0)"));
  EXPECT_TRUE(has_line(text, bucket + R"(0.005"} 1)"));
  EXPECT_TRUE(has_line(text, bucket + R"(0.05"} 2)"));
  EXPECT_TRUE(has_line(text, bucket + R"(10"} 2)"));
  EXPECT_TRUE(has_line(text, bucket + R"(+Inf"} 3)"));
  EXPECT_TRUE(has_line(text, R"(tavrel_http_request_duration_seconds_count{route="/api/x"} 3)"));
  EXPECT_TRUE(has_line(text, R"(tavrel_http_request_duration_seconds_sum{route="/api/x"} 30.042)"));
}

TEST(RequestMetrics, CountsFromManyThreadsAreNotLost) {
  http::RequestMetrics m({"/api/x"});
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // All four threads raise the same counter through the reference; a lost increment would leave
    // the total under 4 x 10000.
    threads.emplace_back([&m] {
      for (int i = 0; i < 10000; ++i) m.record(0, http::Verb::post, 201, 1ms);
    });
  }
  // The total is final only after the joins, and destroying a thread that was not joined would end
  // the process.
  for (auto& t : threads) t.join();
  EXPECT_TRUE(has_line(render(m), R"(tavrel_http_requests_total{route="/api/x",method="POST",status="201"} 40000)"));
}

TEST(MetricsText, LabelValuesAreEscaped) {
  metrics::TextWriter out;
  // A raw quote would close the label value early and a raw newline would break the sample in two.
  out.sample("x", {{"v", "a\"b\\c\nd"}}, std::uint64_t{1});
  EXPECT_EQ(out.text(), "x{v=\"a\\\"b\\\\c\\nd\"} 1\n");
}
