#pragma once
// Serves the web client to the in-process server from the asset table built into the program.
#include <memory>

#include "assets/asset_table.hpp"
#include "web/static_files.hpp"

namespace tavrel::shell {

// The entry's brotli stream goes out as the precompressed variant, the decompressed bytes as the body.
std::shared_ptr<web::AssetSource> table_asset_source(AssetTable table);

}  // namespace tavrel::shell
