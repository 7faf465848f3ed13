// Socket.IO packets from clients: text packets and their binary attachments, in any order. The input
// is cut into messages at each 0x1e byte; a message starting with 0xff goes in as a binary attachment.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "realtime/socket/packet.hpp"

using namespace tavrel::realtime::socket;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Decoder decoder(4096);
  while (!input.empty()) {
    const auto end = input.find('\x1e');
    const std::string_view message = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    const auto result = !message.empty() && static_cast<unsigned char>(message[0]) == 0xff
                            ? decoder.add_binary(std::string(message.substr(1)))
                            : decoder.add_text(message);
    // A decoded packet must encode to messages without failing.
    if (result == Decoder::Result::Packet) encode(decoder.take());
  }
  return 0;
}
