#pragma once
// Looks an application path up in the asset table with the fallback chain: the path, the path with
// ".html", the path followed by "/index.html", and finally "index.html".
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "assets/asset_table.hpp"

namespace tavrel::shell {

class AssetNotFound : public std::runtime_error {
 public:
  explicit AssetNotFound(std::string_view path)
      : std::runtime_error("asset not found: " + std::string(path)) {}
};

struct ResolvedAsset {
  const AssetEntry* entry;
  std::string key;  // the candidate that matched
};

using DebugSink = std::function<void(const std::string&)>;

// Writes one debug message per fallback step, naming the missing path and the next candidate.
// Throws AssetNotFound when every candidate misses.
ResolvedAsset resolve_asset(const AssetTable& table, std::string_view path, const DebugSink& debug);

}  // namespace tavrel::shell
