#include "tools/asset_table_builder.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>
#include <stdexcept>

#include "assets/brotli_codec.hpp"

namespace tavrel::shell::gen {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kKeysPerBucket = 5;
constexpr int kMaxSeeds = 64;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool is_precompressed_sibling(const fs::path& file) {
  const auto ext = file.extension();
  if (ext != ".br" && ext != ".gz") return false;
  fs::path original = file;
  original.replace_extension();
  return fs::is_regular_file(original);
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Tries to give every bucket, largest first, a displacement pair whose slots are all free.
bool place_buckets(const std::vector<KeyHash>& hashes, std::size_t bucket_count, PerfectHash& out) {
  const auto n = static_cast<std::uint32_t>(hashes.size());
  std::vector<std::vector<std::uint32_t>> buckets(bucket_count);
  for (std::uint32_t i = 0; i < n; ++i) buckets[hashes[i].bucket % bucket_count].push_back(i);
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  std::vector<bool> taken(n, false);
  out.displacements.assign(bucket_count, Displacement{0, 0});
  out.slot_of_key.assign(n, 0);
  std::vector<std::uint32_t> slots;
  for (std::size_t b : order) {
    const auto& members = buckets[b];
    if (members.empty()) continue;
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        slots.clear();
        for (auto key : members) {
          const auto slot = displaced_slot(hashes[key], {d1, d2}, n);
          if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) break;
          slots.push_back(slot);
        }
        if (slots.size() != members.size()) continue;
        for (std::size_t i = 0; i < members.size(); ++i) {
          taken[slots[i]] = true;
          out.slot_of_key[members[i]] = slots[i];
        }
        out.displacements[b] = {d1, d2};
        placed = true;
      }
    }
    if (!placed) return false;
  }
  return true;
}

void append_string_literal(std::string& out, std::string_view bytes) {
  static const char* digits = "01234567";
  out += '"';
  std::size_t line = 0;
  for (unsigned char c : bytes) {
    if (line >= 100) {  // split into adjacent literals to keep lines short
      out += "\"\n\"";
      line = 0;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      line += 2;
    } else if (c >= 0x20 && c < 0x7f && c != '?') {  // '?' avoids trigraph warnings
      out += static_cast<char>(c);
      ++line;
    } else {  // always three octal digits, so a following digit is never taken into the escape
      out += '\\';
      out += digits[(c >> 6) & 7];
      out += digits[(c >> 3) & 7];
      out += digits[c & 7];
      line += 4;
    }
  }
  out += '"';
}

}  // namespace

std::vector<SourceFile> collect_files(const fs::path& root) {
  std::vector<SourceFile> files;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file() || is_precompressed_sibling(it->path())) continue;
    const std::string rel = it->path().lexically_relative(root).generic_string();
    files.push_back({"/" + rel, read_file(it->path())});
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  return files;
}

PerfectHash build_perfect_hash(const std::vector<std::string>& keys) {
  if (std::set<std::string>(keys.begin(), keys.end()).size() != keys.size()) {
    throw std::invalid_argument("duplicate key in the asset table");
  }
  PerfectHash result;
  if (keys.empty()) return result;
  const std::size_t bucket_count = (keys.size() + kKeysPerBucket - 1) / kKeysPerBucket;
  std::vector<KeyHash> hashes(keys.size());
  for (int attempt = 0; attempt < kMaxSeeds; ++attempt) {
    result.seed = static_cast<std::uint64_t>(attempt);
    for (std::size_t i = 0; i < keys.size(); ++i) hashes[i] = hash_key(keys[i], result.seed);
    if (place_buckets(hashes, bucket_count, result)) return result;
  }
  throw std::runtime_error("no perfect hash found for the asset table");
}

std::string script_hash(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char encoded[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(length)) + "'";
}

std::string render_table_source(const std::vector<SourceFile>& files, const std::string& function_name,
                                int brotli_quality) {
  std::vector<std::string> keys;
  for (const auto& f : files) keys.push_back(f.key);
  const PerfectHash hash = build_perfect_hash(keys);

  // Compressed bytes laid out in slot order inside one blob.
  std::vector<std::size_t> key_in_slot(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) key_in_slot[hash.slot_of_key[i]] = i;
  std::string blob;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // offset, length per slot
  for (std::size_t slot = 0; slot < files.size(); ++slot) {
    const std::string compressed = brotli_compress(files[key_in_slot[slot]].bytes, brotli_quality);
    ranges.emplace_back(blob.size(), compressed.size());
    blob += compressed;
  }

  std::string out;
  out += "// Generated by tavrel-asset-table-gen from the web client's build output. Do not edit.\n";
  out +=
      "#include <array>\n#include \"assets/asset_table.hpp\"\n\nnamespace tavrel::shell {\nnamespace {\n\n";
  out += "constexpr char kBlob[] =\n";
  append_string_literal(out, blob);
  out += ";\n\nconstexpr std::array<Displacement, " + std::to_string(hash.displacements.size()) +
         "> kDisplacements{{\n";
  for (const auto& d : hash.displacements) {
    out += "    {" + std::to_string(d.d1) + "u, " + std::to_string(d.d2) + "u},\n";
  }
  out += "}};\n\nconstexpr std::array<AssetEntry, " + std::to_string(files.size()) + "> kEntries{{\n";
  for (std::size_t slot = 0; slot < files.size(); ++slot) {
    const auto& file = files[key_in_slot[slot]];
    out += "    {";
    append_string_literal(out, file.key);
    out += ", {kBlob + " + std::to_string(ranges[slot].first) + ", " + std::to_string(ranges[slot].second) +
           "}, " + std::to_string(file.bytes.size()) + "u},\n";
  }
  std::vector<std::string> hashes;
  for (const auto& f : files) {
    if (ends_with(f.key, ".js")) hashes.push_back(script_hash(f.bytes));
  }
  out += "}};\n\nconstexpr std::array<std::string_view, " + std::to_string(hashes.size()) +
         "> kScriptHashes{{\n";
  for (const auto& h : hashes) out += "    \"" + h + "\",\n";
  out += "}};\n\nconstexpr AssetTableData kData{" + std::to_string(hash.seed) +
         "u, kDisplacements, kEntries, kScriptHashes};\n\n}  // namespace\n\n";
  out += "const AssetTableData& " + function_name + "() { return kData; }\n\n}  // namespace tavrel::shell\n";
  return out;
}

}  // namespace tavrel::shell::gen
