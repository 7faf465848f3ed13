/*
 * Counts answered requests in one row per route, each row holding a flat table of method and
 * status counters plus a latency histogram. record() turns method and status into slots and adds
 * to one counter; write() walks the same slots and turns them back into labels. The slot and label
 * functions must therefore stay exact inverses, and both sides must use the same index formula.
 */
#include "core/request_metrics.hpp"

#include <algorithm>
#include <array>

namespace tavrel::http {

namespace {

// The statuses this server answers with; any other is counted under its class ("4xx").
constexpr std::array<unsigned, 30> kStatuses{200, 201, 202, 204, 206, 301, 302, 303, 304, 307,
                                             308, 400, 401, 403, 404, 405, 406, 409, 410, 412,
                                             413, 415, 416, 422, 429, 431, 500, 502, 503, 504};
constexpr std::size_t kStatusSlots = kStatuses.size() + 5;  // + 1xx..5xx for the rest

constexpr std::array<Verb, 6> kMethods{Verb::get, Verb::head, Verb::post, Verb::put, Verb::patch, Verb::delete_};
constexpr std::size_t kMethodSlots = kMethods.size() + 1;  // + any other method

// The binary search relies on kStatuses being in ascending order. An unlisted status goes to a
// class slot after the list: 418 gives class 4 and slot 30 + 4 - 1 = 33, which status_label turns
// back into 33 - 30 + 1 = "4xx". The clamp keeps odd values in the table, so 0 counts as 1xx and
// 700 as 5xx.
std::size_t status_slot(unsigned status) {
  auto it = std::lower_bound(kStatuses.begin(), kStatuses.end(), status);
  if (it != kStatuses.end() && *it == status) return static_cast<std::size_t>(it - kStatuses.begin());
  const unsigned status_class = std::clamp(status / 100, 1u, 5u);
  return kStatuses.size() + status_class - 1;
}

std::string status_label(std::size_t slot) {
  if (slot < kStatuses.size()) return std::to_string(kStatuses[slot]);
  return std::to_string(slot - kStatuses.size() + 1) + "xx";
}

// For a method not in the list find() returns end(), whose distance is kMethods.size(): exactly
// the extra slot labelled "OTHER".
std::size_t method_slot(Verb method) {
  auto it = std::find(kMethods.begin(), kMethods.end(), method);
  return static_cast<std::size_t>(it - kMethods.begin());
}

std::string method_label(std::size_t slot) {
  return slot < kMethods.size() ? std::string(boost::beast::http::to_string(kMethods[slot])) : "OTHER";
}

}  // namespace

struct RequestMetrics::Row {
  std::array<metrics::Counter, kMethodSlots * kStatusSlots> requests;
  metrics::Histogram latency;
};

RequestMetrics::RequestMetrics(std::vector<std::string> routes) : names_(std::move(routes)) {
  // The order matters: static_route() and other_route() are computed as the last two places. With
  // three routes they are 3 and 4.
  names_.push_back("static");
  names_.push_back("other");
  rows_.reserve(names_.size());
  for (std::size_t i = 0; i < names_.size(); ++i) rows_.push_back(std::make_unique<Row>());
}

// Defined here because destroying the unique_ptrs needs the complete Row, which the header merely
// declares.
RequestMetrics::~RequestMetrics() = default;

const std::string& RequestMetrics::route_name(std::size_t route) const {
  return names_[std::min(route, other_route())];
}

void RequestMetrics::record(std::size_t route, Verb method, unsigned status,
                            std::chrono::steady_clock::duration took) noexcept {
  // An index past the table falls into the "other" row instead of reading out of bounds.
  Row& row = *rows_[std::min(route, other_route())];
  // Each method owns a run of kStatusSlots counters: POST (slot 2) with 404 (slot 14) is 2 * 35 +
  // 14 = 84.
  row.requests[method_slot(method) * kStatusSlots + status_slot(status)].add();
  row.latency.observe(std::chrono::duration<double>(took).count());
}

// Counters are read one after another without a lock, so requests recorded meanwhile may show in
// some series and not yet in others.
void RequestMetrics::write(metrics::TextWriter& out) const {
  out.family("tavrel_http_requests_total", "counter", "HTTP requests answered, by route pattern, method and status.");
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    for (std::size_t m = 0; m < kMethodSlots; ++m) {
      for (std::size_t s = 0; s < kStatusSlots; ++s) {
        const std::uint64_t n = rows_[r]->requests[m * kStatusSlots + s].value();
        if (n == 0) continue;  // only series that happened
        const std::string method = method_label(m), status = status_label(s);
        out.sample("tavrel_http_requests_total", {{"route", names_[r]}, {"method", method}, {"status", status}}, n);
      }
    }
  }
  out.family("tavrel_http_request_duration_seconds", "histogram",
             "Time from a request's arrival until its answer was ready, by route pattern.");
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    if (rows_[r]->latency.count() == 0) continue;
    out.histogram("tavrel_http_request_duration_seconds", {{"route", names_[r]}}, rows_[r]->latency);
  }
}

}  // namespace tavrel::http
