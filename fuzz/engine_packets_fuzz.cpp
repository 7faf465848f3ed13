// Engine.IO packets from clients: long-polling payloads, WebSocket text frames and base64. A payload that
// decodes must encode back to packets that decode the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "realtime/engine/packet.hpp"

using namespace tavrel::realtime::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  decode_text(input);
  base64_decode(input);
  if (auto packets = decode_payload(input)) {
    auto again = decode_payload(encode_payload(*packets));
    if (!again || *again != *packets) std::abort();
  }
  return 0;
}
