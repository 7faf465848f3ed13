#pragma once
// The web client's files built into the program: a static perfect-hash map from path ("/index.html") to
// the file's brotli-compressed bytes, laid down at build time, plus the script hash list.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "assets/perfect_hash.hpp"

namespace tavrel::shell {

struct AssetEntry {
  std::string_view key;         // path with a leading "/"
  std::string_view compressed;  // brotli stream
  std::size_t size;             // uncompressed size in bytes
};

struct AssetTableData {
  std::uint64_t seed;
  std::span<const Displacement> displacements;  // one pair per bucket
  std::span<const AssetEntry> entries;          // one per slot, every slot used
  // "'sha256-<base64>'" for every ".js" entry, from the uncompressed bytes.
  std::span<const std::string_view> script_hashes;
};

class AssetTable {
 public:
  constexpr explicit AssetTable(const AssetTableData& data) : data_(&data) {}

  // One hash and one key comparison; null when the key is not in the table.
  const AssetEntry* find(std::string_view key) const {
    const auto& d = *data_;
    if (d.entries.empty()) return nullptr;
    const KeyHash h = hash_key(key, d.seed);
    const Displacement disp = d.displacements[h.bucket % static_cast<std::uint32_t>(d.displacements.size())];
    const AssetEntry& entry =
        d.entries[displaced_slot(h, disp, static_cast<std::uint32_t>(d.entries.size()))];
    return entry.key == key ? &entry : nullptr;
  }

  std::span<const AssetEntry> entries() const { return data_->entries; }
  std::span<const std::string_view> script_hashes() const { return data_->script_hashes; }
  std::size_t bucket_count() const { return data_->displacements.size(); }

 private:
  const AssetTableData* data_;
};

// The table generated from the web client's build output.
const AssetTableData& built_in_asset_data();

}  // namespace tavrel::shell
