/*
 * Tries an ordered list of names against the table and returns the first hit together with the
 * name that matched.
 */
#include "assets/asset_resolver.hpp"

#include <array>

namespace tavrel::shell {

ResolvedAsset resolve_asset(const AssetTable& table, std::string_view path, const DebugSink& debug) {
  const std::string base(path);
  // "/docs/" + "/index.html" would name "/docs//index.html"; a trailing slash already separates.
  const std::string index = base.ends_with('/') ? base + "index.html" : base + "/index.html";
  // For "/docs" the first three are "/docs", "/docs.html" and "/docs/index.html"; an earlier match
  // hides later ones.
  const std::array<std::string, 4> candidates{base, base + ".html", index, "index.html"};
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (const AssetEntry* entry = table.find(candidates[i])) return {entry, candidates[i]};
    if (i + 1 < candidates.size() && debug) {
      debug("asset " + candidates[i] + " not found; falling back to " + candidates[i + 1]);
    }
  }
  throw AssetNotFound(path);
}

}  // namespace tavrel::shell
