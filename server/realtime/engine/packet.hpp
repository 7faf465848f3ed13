#pragma once
// Engine.IO 4 packets and their two wire forms: the long-polling payload (packets joined by the record
// separator, binary ones as "b" + base64) and WebSocket frames (text: type digit + data; binary frame:
// a message carrying raw bytes).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::realtime::engine {

enum class PacketType : char { Open = '0', Close = '1', Ping = '2', Pong = '3', Message = '4', Upgrade = '5', Noop = '6' };

struct Packet {
  PacketType type = PacketType::Message;
  std::string data;
  bool binary = false;  // only messages carry binary data

  static Packet message(std::string text) { return {PacketType::Message, std::move(text), false}; }
  static Packet binary_message(std::string bytes) { return {PacketType::Message, std::move(bytes), true}; }
  static Packet of(PacketType type, std::string data = {}) { return {type, std::move(data), false}; }
  bool operator==(const Packet&) const = default;
};

constexpr char kRecordSeparator = '\x1e';

// One packet as the text of a WebSocket text frame (binary messages go as binary frames instead).
std::string encode_text(const Packet& packet);
// A packet from a WebSocket text frame; nullopt when it is not a valid packet.
std::optional<Packet> decode_text(std::string_view frame);

// The body of a long-polling answer.
std::string encode_payload(const std::vector<Packet>& packets);
// The packets of a long-polling request body; nullopt when any of them is malformed.
std::optional<std::vector<Packet>> decode_payload(std::string_view body);

std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace tavrel::realtime::engine
