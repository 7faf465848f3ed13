#pragma once
// WebSocket framing (RFC 6455) for both ends of the channel: the server reads masked client frames and
// writes unmasked ones; the load generator does the opposite. Writing is split from the payload so that a
// frame's bytes can be shared by many connections and several frames go out in one gathered write.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/beast/core/flat_buffer.hpp>

namespace tavrel::realtime::engine::ws {

enum class Opcode : std::uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

// The longest header: 2 bytes, an 8-byte length and a 4-byte mask.
constexpr std::size_t kMaxHeader = 14;
using Header = std::array<std::uint8_t, kMaxHeader>;

// Writes the header of one final frame of `length` payload bytes; returns how many bytes it took. With
// `mask`, the header says the payload is masked with those 4 bytes (the caller masks the payload).
std::size_t write_header(Header& out, Opcode opcode, std::uint64_t length, const std::uint8_t* mask = nullptr);
// XORs `data` with the mask, starting at mask position `offset`.
void apply_mask(char* data, std::size_t size, const std::uint8_t mask[4], std::size_t offset = 0);

// One whole message (fragments joined) or one control frame.
struct Incoming {
  Opcode opcode = Opcode::Text;  // Text, Binary, Close, Ping or Pong
  std::string data;
};

// Cuts the bytes read from a connection into messages.
class Reader {
 public:
  enum class Status { NeedMore, Ready, Invalid, TooBig };

  // `masked`: the peer is a client and must mask (a server reading); otherwise it must not.
  Reader(bool masked, std::size_t max_message) : masked_(masked), max_message_(max_message) {}

  // Takes the next message or control frame out of `in` into `out`, consuming its bytes.
  Status next(boost::beast::flat_buffer& in, Incoming& out);

 private:
  bool masked_;
  std::size_t max_message_;
  bool in_message_ = false;  // a fragmented message is being put together
  Opcode message_opcode_ = Opcode::Text;
  std::string message_;
};

}  // namespace tavrel::realtime::engine::ws
