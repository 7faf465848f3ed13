#include "assets/brotli_codec.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <stdexcept>

namespace tavrel::shell {

std::string brotli_compress(std::string_view bytes, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  if (out.empty()) out.resize(bytes.size() + 1024);  // size overflow guard of the library: fall back
  std::size_t out_size = out.size();
  const int window = BROTLI_DEFAULT_WINDOW;
  if (!BrotliEncoderCompress(quality, window, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(out_size);
  return out;
}

std::string brotli_decompress(std::string_view stream, std::size_t expected_size) {
  std::string out(expected_size, '\0');
  std::size_t out_size = expected_size;
  // One extra byte of room would be needed to tell "exactly expected_size" from "more"; the decoder
  // reports BROTLI_DECODER_RESULT_ERROR when the output does not fit, which covers "more".
  const auto result =
      BrotliDecoderDecompress(stream.size(), reinterpret_cast<const std::uint8_t*>(stream.data()), &out_size,
                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != expected_size) {
    throw std::runtime_error("corrupt brotli stream in the asset table");
  }
  return out;
}

}  // namespace tavrel::shell
