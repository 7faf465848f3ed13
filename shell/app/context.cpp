/*
 * Gathers the shell's fixed parts into one Context and checks the window's label and size before
 * handing it over. A failed check throws, and the unique_ptr frees the half-checked context.
 */
#include "app/context.hpp"

#include <stdexcept>

namespace tavrel::shell {

std::unique_ptr<Context> build_context(const AssetTableData& assets) {
  auto context =
      std::unique_ptr<Context>(new Context{fixed_config(), window_icon(), AssetTable(assets),
                                           assets.script_hashes, PermissionSet::granted_to_main()});
  if (context->config.window.label != kMainWindowLabel) {
    throw std::runtime_error("the window must be labelled \"main\"");
  }
  if (context->config.window.width <= 0 || context->config.window.height <= 0) {
    throw std::runtime_error("the window needs a positive size");
  }
  return context;
}

}  // namespace tavrel::shell
