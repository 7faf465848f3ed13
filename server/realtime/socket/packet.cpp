/*
 * Translates between Socket.IO packets and the Engine.IO messages that carry them. Encoding gives
 * one text message followed by one binary message per buffer; decoding parses the text and, if it
 * announces attachments, holds the packet until they have arrived. The Decoder keeps that
 * unfinished packet between calls, so it must be fed one connection's messages in order, with
 * take() called after Result::Packet. The payload's shape is checked while parsing, so that later
 * code can read it as an object or array by packet type alone.
 */
#include "realtime/socket/packet.hpp"

#include <algorithm>
#include <array>

namespace tavrel::realtime::socket {

namespace json = boost::json;

namespace {

// Most attachments one packet may announce; the max payload bounds the bytes anyway.
constexpr std::size_t kMaxAttachments = 64;
// Names the client library keeps for itself; an event with one of them is malformed.
constexpr std::array<std::string_view, 6> kReservedEvents = {"connect",    "connect_error", "disconnect",
                                                             "disconnecting", "newListener", "removeListener"};

bool is_binary(PacketType type) { return type == PacketType::BinaryEvent || type == PacketType::BinaryAck; }

// Socket::dispatch(), Socket::receive_ack() and Client::connect() read the data without testing it
// again, so loosening a case here breaks them.
bool payload_valid(PacketType type, const std::optional<json::value>& data) {
  switch (type) {
    case PacketType::Connect:
      return !data || data->is_object();
    case PacketType::Disconnect:
      return !data;
    case PacketType::ConnectError:
      return data && (data->is_object() || data->is_string());
    case PacketType::Event:
    case PacketType::BinaryEvent: {
      if (!data || !data->is_array() || data->as_array().empty()) return false;
      const auto& first = data->as_array().front();
      // A numeric event name is well formed here, though Socket::dispatch() ignores such events.
      if (first.is_number()) return true;
      if (!first.is_string()) return false;
      return std::find(kReservedEvents.begin(), kReservedEvents.end(), std::string_view(first.as_string())) ==
             kReservedEvents.end();
    }
    case PacketType::Ack:
    case PacketType::BinaryAck:
      return data && data->is_array();
  }
  return false;
}

// Reads decimal digits at `pos`; nullopt when there are none or the number is too long.
std::optional<std::uint64_t> read_number(std::string_view text, std::size_t& pos) {
  std::size_t start = pos;
  std::uint64_t value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    // Fifteen digits stay far below the 64-bit limit, so the sum cannot overflow: 999999999999999
    // is read, a sixteenth digit gives nullopt.
    if (pos - start >= 15) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return value;
}

// For example, 51-/chat,7["pic",{"_placeholder":true,"num":0}] gives type 5, one attachment,
// namespace /chat, ack id 7, and the rest as data. Each part is optional except the type and, for
// binary types, the count with its dash.
std::optional<Packet> parse(std::string_view text, std::size_t& attachments) {
  if (text.empty() || text[0] < '0' || text[0] > '6') return std::nullopt;
  Packet packet;
  packet.type = static_cast<PacketType>(text[0] - '0');
  std::size_t pos = 1;
  attachments = 0;
  if (is_binary(packet.type)) {
    auto count = read_number(text, pos);
    // "5" without a count and "565-", which announces 65 attachments, are both refused. A count of
    // 0 is accepted, and the packet is then complete without any binary message.
    if (!count || pos >= text.size() || text[pos] != '-' || *count > kMaxAttachments) return std::nullopt;
    attachments = static_cast<std::size_t>(*count);
    ++pos;
  }
  if (pos < text.size() && text[pos] == '/') {
    // Without a comma the name runs to the end, as in "0/chat", and no id or data follows.
    auto comma = text.find(',', pos);
    auto end = comma == std::string_view::npos ? text.size() : comma;
    packet.nsp = std::string(text.substr(pos, end - pos));
    pos = comma == std::string_view::npos ? text.size() : comma + 1;
  }
  // A digit here starts the ack id and not a JSON number, which payload_valid() would not accept
  // as data anyway.
  if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    auto id = read_number(text, pos);
    if (!id) return std::nullopt;
    packet.id = id;
  }
  if (pos < text.size()) {
    boost::system::error_code ec;
    json::parse_options options;
    // Bounds how deeply a client can nest its JSON; anything deeper is a parse error.
    options.max_depth = 64;
    auto value = json::parse(text.substr(pos), ec, {}, options);
    if (ec) return std::nullopt;
    packet.data = std::move(value);
  }
  if (!payload_valid(packet.type, packet.data)) return std::nullopt;
  return packet;
}

}  // namespace

// The reverse of parse(): an Event in /chat with id 7 and one buffer starts with "51-/chat,7". The
// count must match the binary messages that follow, because the receiver waits for exactly that
// many.
std::vector<engine::Packet> encode(Packet packet) {
  if (!packet.buffers.empty()) {
    if (packet.type == PacketType::Event) packet.type = PacketType::BinaryEvent;
    if (packet.type == PacketType::Ack) packet.type = PacketType::BinaryAck;
  }
  std::string text(1, static_cast<char>('0' + static_cast<int>(packet.type)));
  if (is_binary(packet.type)) {
    text += std::to_string(packet.buffers.size());
    text.push_back('-');
  }
  if (packet.nsp != "/") {
    text += packet.nsp;
    text.push_back(',');
  }
  if (packet.id) text += std::to_string(*packet.id);
  if (packet.data) text += json::serialize(*packet.data);
  std::vector<engine::Packet> out;
  out.reserve(1 + packet.buffers.size());
  out.push_back(engine::Packet::message(std::move(text)));
  for (auto& buffer : packet.buffers) out.push_back(engine::Packet::binary_message(std::move(buffer)));
  return out;
}

engine::Batch encode_batch(Packet packet) { return engine::batch_of(encode(std::move(packet))); }

Decoder::Result Decoder::add_text(std::string_view text) {
  // Attachments must follow their text directly; another text in between means the stream is out
  // of step.
  if (waiting_) return Result::Invalid;
  std::size_t attachments = 0;
  auto packet = parse(text, attachments);
  if (!packet) return Result::Invalid;
  if (attachments == 0) {
    ready_ = std::move(*packet);
    return Result::Packet;
  }
  waiting_ = std::move(packet);
  expected_ = attachments;
  attachment_bytes_ = 0;
  return Result::NeedMore;
}

Decoder::Result Decoder::add_binary(std::string bytes) {
  if (!waiting_) return Result::Invalid;
  // Each attachment is within maxPayload already; together they must be too, or one packet could hold
  // many times that while it waits for its last attachment.
  attachment_bytes_ += bytes.size();
  // With a limit of 1,000,000, two attachments of 600,000 bytes fail at the second, before it is
  // stored.
  if (attachment_bytes_ > max_attachment_bytes_) return Result::Invalid;
  waiting_->buffers.push_back(std::move(bytes));
  if (waiting_->buffers.size() < expected_) return Result::NeedMore;
  ready_ = std::move(*waiting_);
  waiting_.reset();
  return Result::Packet;
}

json::array event_array(std::string_view name, const json::array& args) {
  json::array out;
  out.reserve(args.size() + 1);
  out.emplace_back(name);
  for (const auto& arg : args) out.push_back(arg);
  return out;
}

}  // namespace tavrel::realtime::socket
