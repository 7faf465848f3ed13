#pragma once
// Brotli streams of the asset table: compressed at build time, decompressed on lookup.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrel::shell {

// Quality 0..11; the build uses the densest setting.
std::string brotli_compress(std::string_view bytes, int quality = 11);

// `expected_size` is the stored uncompressed size; a stream that is corrupt or decodes to another size
// throws std::runtime_error.
std::string brotli_decompress(std::string_view stream, std::size_t expected_size);

}  // namespace tavrel::shell
