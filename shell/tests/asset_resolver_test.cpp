// The fallback chain of asset lookups and the table-backed source the in-process server serves from.
#include <gtest/gtest.h>

#include "assets/asset_resolver.hpp"
#include "assets/table_asset_source.hpp"

namespace tavrel::shell {
const AssetTableData& fixture_asset_data();
}

namespace {

using namespace tavrel::shell;

struct FallbackCase {
  std::string path;
  std::string found;  // empty: every candidate misses
  std::vector<std::string> messages;
};

TEST(AssetResolver, FallbackChainWithOneDebugMessagePerStep) {
  const std::vector<FallbackCase> cases = {
      {"/app/login.html", "/app/login.html", {}},
      {"/app/login", "/app/login.html", {"asset /app/login not found; falling back to /app/login.html"}},
      {"/docs",
       "/docs/index.html",
       {"asset /docs not found; falling back to /docs.html",
        "asset /docs.html not found; falling back to /docs/index.html"}},
      {"/docs/",
       "/docs/index.html",
       {"asset /docs/ not found; falling back to /docs/.html",
        "asset /docs/.html not found; falling back to /docs/index.html"}},
      {"index.html",
       "",
       {"asset index.html not found; falling back to index.html.html",
        "asset index.html.html not found; falling back to index.html/index.html",
        "asset index.html/index.html not found; falling back to index.html"}},
  };
  AssetTable table(fixture_asset_data());
  for (const auto& c : cases) {
    std::vector<std::string> messages;
    auto sink = [&](const std::string& m) { messages.push_back(m); };
    if (c.found.empty()) {
      try {
        resolve_asset(table, c.path, sink);
        ADD_FAILURE() << c.path << " resolved";
      } catch (const AssetNotFound& e) {
        EXPECT_EQ(std::string(e.what()), "asset not found: " + c.path);
      }
    } else {
      EXPECT_EQ(resolve_asset(table, c.path, sink).key, c.found);
    }
    EXPECT_EQ(messages, c.messages) << c.path;
  }
}

TEST(TableAssetSource, ServesDecompressedBodyWithTheBrotliVariantAndTheType) {
  auto source = table_asset_source(AssetTable(fixture_asset_data()));
  const auto page = source->find("/app/login.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body, "<!doctype html><html><body><h1>Sign in</h1></body></html>\n");
  EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
  ASSERT_TRUE(page->brotli);
  EXPECT_FALSE(page->gzip);

  const auto script = source->find("/assets/main.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->content_type, "text/javascript; charset=utf-8");
  EXPECT_FALSE(source->find("/assets/missing.js"));
  EXPECT_FALSE(source->find("/../index.html"));
}

}  // namespace
