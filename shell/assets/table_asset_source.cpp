/*
 * Adapts the asset table to the web server's AssetSource: a path is resolved through the fallback
 * chain, its entry is decompressed on each lookup, and a miss becomes an empty result.
 */
#include "assets/table_asset_source.hpp"

#include "assets/asset_resolver.hpp"
#include "assets/brotli_codec.hpp"
#include "logging/logger.hpp"

namespace tavrel::shell {

namespace {

class TableAssetSource : public web::AssetSource {
 public:
  explicit TableAssetSource(AssetTable table) : table_(table) {}

  std::optional<web::Asset> find(std::string_view path) const override {
    try {
      const auto resolved =
          resolve_asset(table_, path, [](const std::string& message) { logger().debug(message); });
      // Only AssetNotFound is caught below; a corrupt stream makes brotli_decompress throw, and
      // that reaches the caller.
      const AssetEntry& entry = *resolved.entry;
      // The type comes from the matched key, so "/docs" served from "/docs.html" is typed by the
      // latter.
      return web::Asset{brotli_decompress(entry.compressed, entry.size), std::string(entry.compressed),
                        std::nullopt, web::content_type_for(resolved.key)};
    } catch (const AssetNotFound& missing) {
      logger().debug(missing.what());
      return std::nullopt;
    }
  }

 private:
  AssetTable table_;
};

}  // namespace

std::shared_ptr<web::AssetSource> table_asset_source(AssetTable table) {
  return std::make_shared<TableAssetSource>(table);
}

}  // namespace tavrel::shell
