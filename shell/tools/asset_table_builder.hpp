#pragma once
// Build-time side of the asset table: reads the web client's build output, places the keys in a minimal
// perfect hash (hash-and-displace) and writes the C++ source that holds the table as static arrays.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/perfect_hash.hpp"

namespace tavrel::shell::gen {

struct SourceFile {
  std::string key;    // "/" + path relative to the root, with "/" separators
  std::string bytes;  // uncompressed content
};

// Every regular file under `root`, sorted by key. Precompressed siblings ("x.br", "x.gz" next to "x")
// are left out: the table compresses every file itself. A missing root gives an empty list.
std::vector<SourceFile> collect_files(const std::filesystem::path& root);

struct PerfectHash {
  std::uint64_t seed = 0;
  std::vector<Displacement> displacements;  // one pair per bucket
  std::vector<std::uint32_t> slot_of_key;   // slot of keys[i]; together a permutation of 0..n-1
};

// Places n keys in n slots, about five keys per bucket. Deterministic: the same keys give the same
// result. Throws std::invalid_argument on duplicate keys.
PerfectHash build_perfect_hash(const std::vector<std::string>& keys);

// "'sha256-" + standard Base64 of the SHA-256 digest + "'".
std::string script_hash(std::string_view bytes);

// The C++ source defining `const AssetTableData& <function_name>()` in namespace tavrel::shell.
std::string render_table_source(const std::vector<SourceFile>& files, const std::string& function_name,
                                int brotli_quality = 11);

}  // namespace tavrel::shell::gen
