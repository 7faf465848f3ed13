#pragma once
// Engine.IO 4 packets and their two wire forms: the long-polling payload (packets joined by the record
// separator, binary ones as "b" + base64) and WebSocket frames (text: type digit + data; binary frame:
// a message carrying raw bytes).
#include <deque>
#include <memory>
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

// A packet as it goes out: the payload of its WebSocket frame (text: type digit + data; a binary message:
// the raw bytes).
struct Frame {
  bool binary = false;
  std::string bytes;
};
// The frames of one send, encoded once and shared by every session it goes to, so a broadcast to many
// recipients holds one copy of its bytes.
using Batch = std::shared_ptr<const std::vector<Frame>>;

Frame frame_of(const Packet& packet);
Batch batch_of(std::vector<Packet> packets);
// Bytes of all frames of a batch.
std::size_t batch_bytes(const std::vector<Frame>& frames);

// One packet as the text of a WebSocket text frame (binary messages go as binary frames instead).
std::string encode_text(const Packet& packet);
// A packet from a WebSocket text frame; nullopt when it is not a valid packet.
std::optional<Packet> decode_text(std::string_view frame);

// The body of a long-polling answer.
std::string encode_payload(const std::vector<Packet>& packets);
std::string encode_payload(const std::deque<Batch>& batches);
// The packets of a long-polling request body; nullopt when any of them is malformed.
std::optional<std::vector<Packet>> decode_payload(std::string_view body);

std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace tavrel::realtime::engine
