// Asset lookup time over every key of the built-in table, and lookup plus decompression per file, in
// CPU time of the measuring thread.
#include <time.h>
#include <algorithm>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "assets/asset_table.hpp"
#include "assets/brotli_codec.hpp"

namespace {

// CPU time of this thread: other busy processes on the machine do not count against the lookups.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock>;
  static time_point now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
  }
};

}  // namespace

int main() {
  const tavrel::shell::AssetTable table(tavrel::shell::built_in_asset_data());
  std::vector<std::string> keys;
  std::size_t compressed = 0, uncompressed = 0;
  for (const auto& entry : table.entries()) {
    keys.emplace_back(entry.key);
    compressed += entry.compressed.size();
    uncompressed += entry.size;
  }
  if (keys.empty()) {
    std::puts("asset table is empty (build the web client first)");
    return 1;
  }
  std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
  std::printf(
      "asset table: %zu entries, %zu buckets, %.1f KiB compressed, %.1f KiB uncompressed, %zu script "
      "hashes\n",
      keys.size(), table.bucket_count(), compressed / 1024.0, uncompressed / 1024.0,
      table.script_hashes().size());

  // Enough rounds for half a second of CPU time, so the clock's resolution does not matter.
  std::size_t hits = 0, rounds = 0;
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::milliseconds(500)) {
    for (int batch = 0; batch < 1000; ++batch, ++rounds) {  // the clock is read once per batch
      for (const auto& key : keys) hits += table.find(key) != nullptr;
    }
  }
  const double lookup_ns =
      std::chrono::duration<double, std::nano>(Clock::now() - start).count() / (rounds * keys.size());
  if (hits != rounds * keys.size()) {
    std::puts("a key was not found");
    return 1;
  }
  std::printf("lookup: %.1f ns/key over %zu keys (%zu rounds)\n", lookup_ns, keys.size(), rounds);

  std::size_t bytes = 0;
  const auto decode_start = Clock::now();
  for (const auto& key : keys) {
    const auto* entry = table.find(key);
    bytes += tavrel::shell::brotli_decompress(entry->compressed, entry->size).size();
  }
  const double decode_us = std::chrono::duration<double, std::micro>(Clock::now() - decode_start).count();
  std::printf("lookup + decompression: %.1f us/file on average, %.0f MB/s\n", decode_us / keys.size(),
              bytes / decode_us);
  return 0;
}
