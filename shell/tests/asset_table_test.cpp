// The generated perfect-hash table, the generator's determinism, brotli streams and the script hash list.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "assets/asset_table.hpp"
#include "assets/brotli_codec.hpp"
#include "tools/asset_table_builder.hpp"

namespace tavrel::shell {
const AssetTableData& fixture_asset_data();
}

namespace {

using namespace tavrel::shell;

const std::vector<gen::SourceFile>& fixture_files() {
  static const auto files = gen::collect_files(FIXTURE_DIST);
  return files;
}

TEST(AssetTable, HoldsEveryFileOnceWithoutPrecompressedSiblings) {
  std::set<std::string> keys;
  for (const auto& f : fixture_files()) keys.insert(f.key);
  EXPECT_EQ(keys, (std::set<std::string>{"/app/login.html", "/assets/chunk.js", "/assets/main.js",
                                         "/assets/manifest.json", "/assets/style.css", "/docs/index.html",
                                         "/index.html"}));
  AssetTable table(fixture_asset_data());
  EXPECT_EQ(table.entries().size(), keys.size());
}

TEST(AssetTable, FindsEveryKeyInItsOwnSlotWithTheFileBytes) {
  AssetTable table(fixture_asset_data());
  std::set<const AssetEntry*> seen;
  for (const auto& file : fixture_files()) {
    const AssetEntry* entry = table.find(file.key);
    ASSERT_NE(entry, nullptr) << file.key;
    EXPECT_EQ(entry->key, file.key);
    EXPECT_EQ(brotli_decompress(entry->compressed, entry->size), file.bytes);
    EXPECT_TRUE(seen.insert(entry).second) << "two keys share a slot";
  }
}

TEST(AssetTable, MissingKeysNeverHit) {
  AssetTable table(fixture_asset_data());
  for (const char* key : {"index.html", "/", "", "/index.htm", "/index.html/", "/assets/main.js.br",
                          "/INDEX.HTML", "/app/login"}) {
    EXPECT_EQ(table.find(key), nullptr) << key;
  }
}

TEST(AssetTable, EmptyTableFindsNothing) {
  static const AssetTableData empty{0, {}, {}, {}};
  EXPECT_EQ(AssetTable(empty).find("/index.html"), nullptr);
  EXPECT_TRUE(gen::render_table_source({}, "empty").find("std::array<AssetEntry, 0>") != std::string::npos);
}

TEST(PerfectHash, PlacesManyKeysInDistinctSlotsWithFiveKeysPerBucket) {
  std::vector<std::string> keys;
  for (int i = 0; i < 1001; ++i) keys.push_back("/chunks/ssr/page-" + std::to_string(i * 7919) + ".js");
  const auto hash = gen::build_perfect_hash(keys);
  EXPECT_EQ(hash.displacements.size(), 201u);
  std::set<std::uint32_t> slots(hash.slot_of_key.begin(), hash.slot_of_key.end());
  EXPECT_EQ(slots.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto h = hash_key(keys[i], hash.seed);
    EXPECT_EQ(displaced_slot(h, hash.displacements[h.bucket % 201], 1001), hash.slot_of_key[i]);
  }
}

TEST(PerfectHash, RefusesDuplicateKeys) {
  EXPECT_THROW(gen::build_perfect_hash({"/a", "/b", "/a"}), std::invalid_argument);
}

TEST(Generator, SameFilesGiveTheSameSource) {
  const auto first = gen::render_table_source(fixture_files(), "fixture_asset_data");
  const auto second = gen::render_table_source(gen::collect_files(FIXTURE_DIST), "fixture_asset_data");
  EXPECT_EQ(first, second);
}

TEST(Brotli, RoundTripsTextAndBinaryAndRejectsCorruptStreams) {
  std::mt19937 random(7);
  std::string binary(200000, '\0');
  for (auto& c : binary) c = static_cast<char>(random());
  for (const std::string& original :
       {std::string(), std::string("<html>") + std::string(50000, 'a'), binary}) {
    const auto stream = brotli_compress(original, 5);
    EXPECT_EQ(brotli_decompress(stream, original.size()), original);
  }
  const auto stream = brotli_compress("hello hello hello", 11);
  EXPECT_THROW(brotli_decompress(stream, 5), std::runtime_error);           // size does not match
  EXPECT_THROW(brotli_decompress("\xff\xff\xff", 17), std::runtime_error);  // not a brotli stream
}

TEST(ScriptHashes, OnePerScriptFromTheUncompressedBytes) {
  AssetTable table(fixture_asset_data());
  std::multiset<std::string> expected;
  for (const auto& file : fixture_files()) {
    if (file.key.ends_with(".js")) expected.insert(gen::script_hash(file.bytes));
  }
  const std::multiset<std::string> listed(table.script_hashes().begin(), table.script_hashes().end());
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(listed.size(), 2u);
  for (const auto& h : listed) {
    EXPECT_EQ(h.size(), 53u);
    EXPECT_TRUE(h.starts_with("'sha256-") && h.ends_with("'")) << h;
  }
  // SHA-256 of the empty input, a known value.
  EXPECT_EQ(gen::script_hash(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

}  // namespace
