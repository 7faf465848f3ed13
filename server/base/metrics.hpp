#pragma once
// Figures of the running process for the /metrics page. Counters, gauges and histograms are plain
// atomics: bumping one from a request or network thread takes no lock; only a scrape reads them all.
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tavrel::metrics {

class Counter {
 public:
  void add(std::uint64_t n = 1) noexcept { value_.fetch_add(n, std::memory_order_relaxed); }
  std::uint64_t value() const noexcept { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> value_{0};
};

class Gauge {
 public:
  void add(std::int64_t n = 1) noexcept { value_.fetch_add(n, std::memory_order_relaxed); }
  void sub(std::int64_t n = 1) noexcept { value_.fetch_sub(n, std::memory_order_relaxed); }
  std::int64_t value() const noexcept { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::int64_t> value_{0};
};

// Durations in seconds, counted into fixed buckets.
class Histogram {
 public:
  static constexpr std::array<double, 12> kBounds{0.001, 0.005, 0.01, 0.025, 0.05, 0.1,
                                                  0.25,  0.5,   1,    2.5,   5,    10};
  void observe(double seconds) noexcept;
  std::uint64_t count() const noexcept { return count_.load(std::memory_order_relaxed); }
  double sum() const noexcept { return static_cast<double>(sum_micros_.load(std::memory_order_relaxed)) / 1e6; }
  // Observations at or below kBounds[i] (cumulative, as the text format wants).
  std::uint64_t at_or_below(std::size_t i) const noexcept;

 private:
  std::array<std::atomic<std::uint64_t>, kBounds.size()> buckets_{};  // each observation in one bucket
  std::atomic<std::uint64_t> count_{0};
  std::atomic<std::uint64_t> sum_micros_{0};
};

// How AI calls ended, from admission to answer.
enum class AiOutcome { answered, failed, cancelled, refused, user_busy, pool_full };
inline constexpr std::size_t kAiOutcomes = 6;
std::string_view name_of(AiOutcome outcome);

// The figures that libraries below the application bump themselves.
struct ProcessFigures {
  Gauge http_connections;
  Counter http_busy_refusals;
  Gauge store_connections_in_use;
  Counter store_lease_timeouts;
  Counter redis_failures_rate_limit;
  Counter redis_failures_realtime;
  std::array<Counter, kAiOutcomes> ai_calls;
  void ai_call(AiOutcome outcome) noexcept { ai_calls[static_cast<std::size_t>(outcome)].add(); }
};
ProcessFigures& process();

using Labels = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// The Prometheus text exposition format (version 0.0.4).
class TextWriter {
 public:
  // Starts a family: its HELP and TYPE lines ("counter", "gauge" or "histogram").
  void family(std::string_view name, std::string_view type, std::string_view help);
  void sample(std::string_view name, Labels labels, double value);
  void sample(std::string_view name, Labels labels, std::uint64_t value);
  void sample(std::string_view name, Labels labels, std::int64_t value);
  // The _bucket, _sum and _count samples of one histogram.
  void histogram(std::string_view name, Labels labels, const Histogram& histogram);
  const std::string& text() const { return out_; }

 private:
  void series(std::string_view name, Labels labels, std::string_view extra_name = {},
              std::string_view extra_value = {});
  std::string out_;
};

// Writes every ProcessFigures family.
void write_process_figures(TextWriter& out);

}  // namespace tavrel::metrics
