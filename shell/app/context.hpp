#pragma once
// Everything the shell hands to its window: configuration, icon, asset table, script hashes, permissions.
#include <memory>
#include <span>
#include <string_view>

#include "app/shell_config.hpp"
#include "app/window_icon.hpp"
#include "assets/asset_table.hpp"
#include "bridge/permissions.hpp"

namespace tavrel::shell {

struct Context {
  ShellConfig config;
  const WindowIcon& icon;
  AssetTable assets;
  // Script sources for a page's content security policy; with no policy configured none are added.
  std::span<const std::string_view> script_hashes;
  const PermissionSet& permissions;
};

// Throws std::runtime_error when the context is inconsistent (a window other than "main", ...).
std::unique_ptr<Context> build_context(const AssetTableData& assets);

}  // namespace tavrel::shell
