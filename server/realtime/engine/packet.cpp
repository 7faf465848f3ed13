/*
 * Turns packets into frames, frames into long-polling bodies, and received text back into packets.
 * Outgoing packets take their WebSocket form in frame_of or batch_of; encode_payload then joins
 * such frames for polling and applies base64 to the binary ones. Decoding is strict: one malformed
 * part makes the whole result nullopt.
 */
#include "realtime/engine/packet.hpp"

#include <boost/beast/core/detail/base64.hpp>

namespace tavrel::realtime::engine {

namespace b64 = boost::beast::detail::base64;

std::string base64_encode(std::string_view bytes) {
  std::string out(b64::encoded_size(bytes.size()), '\0');
  out.resize(b64::encode(out.data(), bytes.data(), bytes.size()));
  return out;
}

// Accepts only padded base64 whose length is a multiple of 4; empty text gives an empty string, so
// a bare "b" is an empty binary message.
std::optional<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  // Beast's decoder stops quietly at the first foreign character and returns what it has, so bad
  // input must be caught here.
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    const char c = text[i];
    const bool valid = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                       c == '/';
    if (!valid) return std::nullopt;
  }
  std::string out(b64::decoded_size(text.size()), '\0');
  auto decoded = b64::decode(out.data(), text.data(), text.size() - padding);
  // decoded_size is an upper bound: "QQ==" reserves 3 bytes but decodes to 1.
  out.resize(decoded.first);
  return out;
}

std::string encode_text(const Packet& packet) {
  std::string out;
  out.reserve(packet.data.size() + 1);
  // The enumerators' values are the wire digits themselves, so a cast is the whole conversion.
  out.push_back(static_cast<char>(packet.type));
  out += packet.data;
  return out;
}

std::optional<Packet> decode_text(std::string_view frame) {
  if (frame.empty() || frame[0] < '0' || frame[0] > '6') return std::nullopt;
  return Packet{static_cast<PacketType>(frame[0]), std::string(frame.substr(1)), false};
}

Frame frame_of(const Packet& packet) {
  if (packet.binary) return {true, packet.data};
  return {false, encode_text(packet)};
}

// Binary data is moved because its frame is the raw bytes; text needs a new string for the leading
// type digit.
Batch batch_of(std::vector<Packet> packets) {
  std::vector<Frame> frames;
  frames.reserve(packets.size());
  for (auto& packet : packets) {
    if (packet.binary) {
      frames.push_back({true, std::move(packet.data)});
    } else {
      frames.push_back(frame_of(packet));
    }
  }
  return std::make_shared<const std::vector<Frame>>(std::move(frames));
}

std::size_t batch_bytes(const std::vector<Frame>& frames) {
  std::size_t total = 0;
  for (const auto& frame : frames) total += frame.bytes.size();
  return total;
}

namespace {

void append_to_payload(std::string& out, const Frame& frame) {
  // Each frame adds at least a digit or a 'b', so a non-empty out means another packet came
  // before. Text "hi" followed by the binary byte 'A' gives 4hi, the separator, then bQQ==.
  if (!out.empty()) out.push_back(kRecordSeparator);
  if (frame.binary) {
    out.push_back('b');
    out += base64_encode(frame.bytes);
  } else {
    out += frame.bytes;
  }
}

}  // namespace

std::string encode_payload(const std::vector<Packet>& packets) {
  std::string out;
  for (const auto& packet : packets) append_to_payload(out, frame_of(packet));
  return out;
}

std::string encode_payload(const std::deque<Batch>& batches) {
  std::string out;
  for (const auto& batch : batches) {
    for (const auto& frame : *batch) append_to_payload(out, frame);
  }
  return out;
}

std::optional<std::vector<Packet>> decode_payload(std::string_view body) {
  std::vector<Packet> packets;
  if (body.empty()) return std::nullopt;
  std::size_t start = 0;
  while (true) {
    auto end = body.find(kRecordSeparator, start);
    auto part = body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!part.empty() && part[0] == 'b') {
      auto bytes = base64_decode(part.substr(1));
      if (!bytes) return std::nullopt;
      packets.push_back(Packet::binary_message(std::move(*bytes)));
    } else {
      // An empty part, as left by a trailing or doubled separator, fails here and refuses the
      // body.
      auto packet = decode_text(part);
      if (!packet) return std::nullopt;
      packets.push_back(std::move(*packet));
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return packets;
}

}  // namespace tavrel::realtime::engine
