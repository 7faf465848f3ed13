#pragma once
// Socket.IO 5 packets: "<type>[<attachments>-][<namespace>,][<ack id>][JSON]". Binary arguments travel as
// placeholders {"_placeholder":true,"num":n} in the JSON with the bytes in the Engine.IO binary messages
// that follow; here the placeholders stay in the JSON and the bytes sit beside it in `buffers`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json.hpp>

#include "realtime/engine/packet.hpp"

namespace tavrel::realtime::socket {

enum class PacketType : int {
  Connect = 0,
  Disconnect = 1,
  Event = 2,
  Ack = 3,
  ConnectError = 4,
  BinaryEvent = 5,
  BinaryAck = 6
};

struct Packet {
  PacketType type = PacketType::Event;
  std::string nsp = "/";
  std::optional<std::uint64_t> id;
  std::optional<boost::json::value> data;
  std::vector<std::string> buffers;
};

// The Engine.IO messages of one packet: its text, then one binary message per attachment. An Event or
// Ack with buffers is sent as BinaryEvent / BinaryAck.
std::vector<engine::Packet> encode(Packet packet);
// The same, ready for the wire and shareable among recipients.
engine::Batch encode_batch(Packet packet);

// Puts packets back together from the Engine.IO messages of one connection.
class Decoder {
 public:
  enum class Result { Packet, NeedMore, Invalid };

  // `max_attachment_bytes`: the most bytes all attachments of one packet may hold together.
  explicit Decoder(std::size_t max_attachment_bytes) : max_attachment_bytes_(max_attachment_bytes) {}

  // A text message. Invalid also when a binary packet was still waiting for its attachments.
  Result add_text(std::string_view text);
  // A binary message: the next attachment of the waiting packet (Invalid when none waits).
  Result add_binary(std::string bytes);
  // The packet completed by the last call that answered Result::Packet.
  Packet take() { return std::move(ready_); }

 private:
  Packet ready_;
  std::optional<Packet> waiting_;
  std::size_t expected_ = 0;
  std::size_t max_attachment_bytes_;
  std::size_t attachment_bytes_ = 0;
};

// Builds the JSON array of an event: the name followed by the arguments.
boost::json::array event_array(std::string_view name, const boost::json::array& args);

}  // namespace tavrel::realtime::socket
