/*
 * Counts durations into histogram buckets and writes the process's figures as Prometheus text. The
 * updates are relaxed atomic additions, so a scrape reads each number at its own moment and not as
 * one snapshot. TextWriter appends to a single string in call order, which is why a family has to
 * be started before its samples are written. The shared figures live in one process-wide object
 * that write_process_figures walks through.
 */
#include "base/metrics.hpp"

#include <algorithm>
#include <cmath>
#include <charconv>

namespace tavrel::metrics {

void Histogram::observe(double seconds) noexcept {
  // Comparisons with NaN are false, so the negated form catches it where `seconds < 0` would not.
  if (!(seconds >= 0)) seconds = 0;  // also NaN
  // Finds the first bound that is not below the value: 0.03 passes 0.001 to 0.025 and stops at
  // index 4 (0.05). A value equal to a bound belongs to that bound's bucket.
  std::size_t i = 0;
  while (i < kBounds.size() && seconds > kBounds[i]) ++i;
  // Anything over 10 seconds lands in no bucket; it shows only in the count, the sum and the +Inf
  // line.
  if (i < kBounds.size()) buckets_[i].fetch_add(1, std::memory_order_relaxed);
  count_.fetch_add(1, std::memory_order_relaxed);
  // Kept as whole microseconds so that the sum is an integer addition: 0.0015 s adds 1500.
  sum_micros_.fetch_add(static_cast<std::uint64_t>(std::llround(seconds * 1e6)), std::memory_order_relaxed);
}

std::uint64_t Histogram::at_or_below(std::size_t i) const noexcept {
  std::uint64_t total = 0;
  // Buckets hold separate counts and are added up here. An index past the end is allowed and gives
  // the total of all buckets, which histogram() relies on.
  for (std::size_t b = 0; b <= i && b < buckets_.size(); ++b) total += buckets_[b].load(std::memory_order_relaxed);
  return total;
}

std::string_view name_of(AiOutcome outcome) {
  switch (outcome) {
    case AiOutcome::answered: return "answered";
    case AiOutcome::failed: return "failed";
    case AiOutcome::cancelled: return "cancelled";
    case AiOutcome::refused: return "refused";
    case AiOutcome::user_busy: return "user_busy";
    case AiOutcome::pool_full: return "pool_full";
  }
  // Reached only by a number cast to AiOutcome that matches no enumerator.
  return "unknown";
}

ProcessFigures& process() {
  // Built on the first call; the language makes that initialization thread-safe.
  static ProcessFigures figures;
  return figures;
}

namespace {

std::string number_text(double value) {
  // to_chars would spell these "inf" and "nan", but the text format wants "+Inf".
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  if (std::isnan(value)) return "NaN";
  char text[64];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;  // shortest text that reads back the same
  return std::string(text, end);
}

// A raw quote would end the value early and a raw newline would end the sample line.
void append_label_value(std::string& out, std::string_view value) {
  for (char c : value) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
}

}  // namespace

// The help text goes out unescaped, so it must not contain a line break.
void TextWriter::family(std::string_view name, std::string_view type, std::string_view help) {
  out_.append("# HELP ").append(name).append(" ").append(help).append("\n");
  out_.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

// Writes the name and labels only; the caller adds the value and the newline. The extra pair lets
// histogram() add "le" after the caller's own labels.
void TextWriter::series(std::string_view name, Labels labels, std::string_view extra_name,
                        std::string_view extra_value) {
  out_.append(name);
  if (labels.size() == 0 && extra_name.empty()) return;
  out_ += '{';
  bool first = true;
  auto label = [&](std::string_view key, std::string_view value) {
    if (!first) out_ += ',';
    first = false;
    out_.append(key).append("=\"");
    append_label_value(out_, value);
    out_ += '"';
  };
  for (auto& [key, value] : labels) label(key, value);
  if (!extra_name.empty()) label(extra_name, extra_value);
  out_ += '}';
}

void TextWriter::sample(std::string_view name, Labels labels, double value) {
  series(name, labels);
  out_.append(" ").append(number_text(value)).append("\n");
}

void TextWriter::sample(std::string_view name, Labels labels, std::uint64_t value) {
  series(name, labels);
  out_.append(" ").append(std::to_string(value)).append("\n");
}

// Pass an exact 64-bit type or a double: a plain int converts equally well to all three overloads
// and does not compile.
void TextWriter::sample(std::string_view name, Labels labels, std::int64_t value) {
  series(name, labels);
  out_.append(" ").append(std::to_string(value)).append("\n");
}

void TextWriter::histogram(std::string_view name, Labels labels, const Histogram& histogram) {
  const std::string bucket = std::string(name) + "_bucket";
  // Observations land while this runs: +Inf is at least the last bucket, so the series never falls.
  for (std::size_t i = 0; i < Histogram::kBounds.size(); ++i) {
    series(bucket, labels, "le", number_text(Histogram::kBounds[i]));
    out_.append(" ").append(std::to_string(histogram.at_or_below(i))).append("\n");
  }
  // observe() raises the bucket before the count, so a scrape in between may find 8 in the buckets
  // and a count of 7; the larger is taken.
  const std::uint64_t count = std::max(histogram.count(), histogram.at_or_below(Histogram::kBounds.size()));
  series(bucket, labels, "le", "+Inf");
  out_.append(" ").append(std::to_string(count)).append("\n");
  sample(std::string(name) + "_sum", labels, histogram.sum());
  // Reuses the same number, so _count and the +Inf bucket agree.
  sample(std::string(name) + "_count", labels, count);
}

void write_process_figures(TextWriter& out) {
  const ProcessFigures& p = process();
  out.family("tavrel_http_connections", "gauge", "Open HTTP connections (real-time WebSockets included).");
  out.sample("tavrel_http_connections", {}, p.http_connections.value());
  out.family("tavrel_http_busy_refusals_total", "counter",
             "Requests refused with 503 because the worker queue was full.");
  out.sample("tavrel_http_busy_refusals_total", {}, p.http_busy_refusals.value());
  out.family("tavrel_store_connections_in_use", "gauge", "Store connections leased by a request or a task.");
  out.sample("tavrel_store_connections_in_use", {}, p.store_connections_in_use.value());
  out.family("tavrel_store_lease_timeouts_total", "counter",
             "Statements that gave up waiting for a free store connection.");
  out.sample("tavrel_store_lease_timeouts_total", {}, p.store_lease_timeouts.value());
  out.family("tavrel_redis_failures_total", "counter", "Failed Redis exchanges, by what Redis was used for.");
  out.sample("tavrel_redis_failures_total", {{"use", "rate_limit"}}, p.redis_failures_rate_limit.value());
  out.sample("tavrel_redis_failures_total", {{"use", "realtime"}}, p.redis_failures_realtime.value());
  out.family("tavrel_ai_calls_total", "counter", "AI calls by how they ended.");
  // Relies on the enumerators running from 0 without gaps. A new outcome needs kAiOutcomes raised
  // and a case in name_of, or it is left out here and ai_call indexes past the array.
  for (std::size_t i = 0; i < kAiOutcomes; ++i) {
    out.sample("tavrel_ai_calls_total", {{"outcome", name_of(static_cast<AiOutcome>(i))}}, p.ai_calls[i].value());
  }
}

}  // namespace tavrel::metrics
