/*
 * Pins down the text and binary forms that Engine.IO packets take, and the WebSocket frame reader
 * beneath them. Packet tests compare encoded strings byte for byte and feed the decoders malformed
 * input, which must yield an empty result. Frame tests build raw client bytes with client_frame
 * and push them through a ws::Reader by way of read_all, which collects finished messages and
 * reports the first status that ends the reading. Each test creates its own packets and readers,
 * so they share no state and can run in any order.
 */
#include "realtime/engine/packet.hpp"
#include "realtime/engine/ws_frame.hpp"

#include <gtest/gtest.h>

namespace tavrel::realtime::engine {
namespace {

TEST(EnginePacket, PayloadRoundTripKeepsOrderTypesAndBinary) {
  // The binary packet contains a 0x1e byte on purpose: that is also the payload separator, so it
  // must not show up raw in the body. Base64 hides it, 00 01 ff 1e becoming AAH/Hg==.
  std::vector<Packet> packets = {Packet::of(PacketType::Open, R"({"sid":"x"})"), Packet::message("hello €"),
                                 Packet::binary_message(std::string("\x00\x01\xff\x1e", 4)),
                                 Packet::of(PacketType::Ping), Packet::message("")};
  const auto body = encode_payload(packets);
  // The last packet is an empty message, so the body ends in a bare 4 with no separator after it.
  // The literals are split because a hex escape takes in every hex digit that follows: \x1e
  // directly before bAAH would swallow the b and the As.
  EXPECT_EQ(body, std::string("0{\"sid\":\"x\"}\x1e") + "4hello €\x1e" + "bAAH/Hg==\x1e" + "2\x1e" + "4");
  auto decoded = decode_payload(body);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, packets);
}

TEST(EnginePacket, MalformedPayloadsAreRefused) {
  // A separator at the end or two in a row leave an empty record, which is refused, as is an empty
  // body. One bad record refuses the whole payload, even when its neighbours, such as 4a and 4b,
  // are valid. bAAE fails because its base64 lacks padding.
  for (std::string body : {std::string(""), std::string("9abc"), std::string("4ok\x1e"), std::string("x"),
                           std::string("b!!!"), std::string("bAAE"), std::string("4a\x1e" "\x1e" "4b")}) {
    EXPECT_FALSE(decode_payload(body)) << body;
  }
}

TEST(EnginePacket, TextFrames) {
  EXPECT_EQ(encode_text(Packet::of(PacketType::Pong, "probe")), "3probe");
  auto packet = decode_text("2probe");
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->type, PacketType::Ping);
  EXPECT_EQ(packet->data, "probe");
  EXPECT_FALSE(decode_text(""));
  EXPECT_FALSE(decode_text("7"));
  // The type digit has to come first; a valid digit later in the text doesn't help.
  EXPECT_FALSE(decode_text("a4"));
}

TEST(EnginePacket, Base64) {
  EXPECT_EQ(base64_encode("abcd"), "YWJjZA==");
  EXPECT_EQ(base64_decode("YWJjZA=="), "abcd");
  EXPECT_EQ(base64_decode(""), "");
  // Three characters without padding are refused, and so is padding before the end, as in the next
  // case.
  EXPECT_FALSE(base64_decode("YWJ"));
  EXPECT_FALSE(base64_decode("YW=jZA=="));
}

// A client frame: masked, as browsers send them.
std::string client_frame(ws::Opcode opcode, std::string payload, bool fin = true, bool masked = true) {
  ws::Header header;
  const std::uint8_t mask[4] = {0x12, 0x34, 0x56, 0x78};
  auto size = ws::write_header(header, opcode, payload.size(), masked ? mask : nullptr);
  // Clears the top bit of the first byte, the FIN flag, so the frame announces that more fragments
  // follow: a text frame's 0x81 becomes 0x01.
  if (!fin) header[0] &= 0x7F;
  // Masking is an XOR done in place on the by-value copy, so the caller's string stays as it was.
  if (masked) ws::apply_mask(payload.data(), payload.size(), mask);
  return std::string(reinterpret_cast<const char*>(header.data()), size) + payload;
}

// Returns the first status that is neither NeedMore nor Ready, leaving the remaining bytes unread;
// NeedMore at the end means the input was used up without an error. Messages finished before an
// error stay in out.
ws::Reader::Status read_all(ws::Reader& reader, const std::string& bytes, std::vector<ws::Incoming>& out) {
  boost::beast::flat_buffer buffer;
  // One byte at a time: every split point of a frame must work.
  for (char c : bytes) {
    auto place = buffer.prepare(1);
    *static_cast<char*>(place.data()) = c;
    buffer.commit(1);
    ws::Incoming in;
    // Asks again after each Ready, since the reader hands over one message per call and only
    // NeedMore shows that the buffer has no further one.
    for (auto status = reader.next(buffer, in); status != ws::Reader::Status::NeedMore; status = reader.next(buffer, in)) {
      if (status != ws::Reader::Status::Ready) return status;
      out.push_back(std::move(in));
    }
  }
  return ws::Reader::Status::NeedMore;
}

TEST(WebSocketFrames, ReadsMessagesOfEverySizeSplitAnywhere) {
  const std::string big(70000, 'z');  // a 64-bit length
  const std::string mid(300, 'm');    // a 16-bit length
  std::string bytes = client_frame(ws::Opcode::Text, "4hi") + client_frame(ws::Opcode::Binary, mid) +
                      client_frame(ws::Opcode::Text, "4a", false) + client_frame(ws::Opcode::Ping, "p") +
                      client_frame(ws::Opcode::Continuation, "b") + client_frame(ws::Opcode::Binary, big);
  ws::Reader reader(true, 100000);
  std::vector<ws::Incoming> got;
  EXPECT_EQ(read_all(reader, bytes, got), ws::Reader::Status::NeedMore);
  // Six frames give five messages: the text fragments 4a and b are joined into 4ab. The ping
  // between them is delivered first, and the joined message keeps the opcode of its first
  // fragment, not Continuation.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].data, "4hi");
  EXPECT_EQ(got[1].opcode, ws::Opcode::Binary);
  EXPECT_EQ(got[1].data, mid);
  EXPECT_EQ(got[2].opcode, ws::Opcode::Ping);  // a control frame may come between fragments
  EXPECT_EQ(got[3].opcode, ws::Opcode::Text);
  EXPECT_EQ(got[3].data, "4ab");
  EXPECT_EQ(got[4].data, big);
}

TEST(WebSocketFrames, RefusesWhatBreaksTheProtocolOrTheLimit) {
  struct Case {
    const char* what;
    std::string bytes;
    ws::Reader::Status status;
  };
  std::string reserved_bits = client_frame(ws::Opcode::Text, "4x");
  // Sets one of the three reserved bits, turning the first byte from 0x81 into 0xC1.
  reserved_bits[0] |= 0x40;
  const Case cases[] = {
      {"an unmasked client frame", client_frame(ws::Opcode::Text, "4x", true, false), ws::Reader::Status::Invalid},
      {"reserved bits", reserved_bits, ws::Reader::Status::Invalid},
      {"an unknown opcode", client_frame(static_cast<ws::Opcode>(3), "x"), ws::Reader::Status::Invalid},
      {"a continuation without a start", client_frame(ws::Opcode::Continuation, "x"), ws::Reader::Status::Invalid},
      {"a new message inside a fragmented one",
       client_frame(ws::Opcode::Text, "4", false) + client_frame(ws::Opcode::Text, "4"), ws::Reader::Status::Invalid},
      {"a fragmented ping", client_frame(ws::Opcode::Ping, "p", false), ws::Reader::Status::Invalid},
      {"a long ping", client_frame(ws::Opcode::Ping, std::string(126, 'p')), ws::Reader::Status::Invalid},
      {"a message over the limit", client_frame(ws::Opcode::Text, std::string(11, 'x')), ws::Reader::Status::TooBig},
      {"fragments over the limit together",
       client_frame(ws::Opcode::Text, std::string(6, 'x'), false) + client_frame(ws::Opcode::Continuation, "123456"),
       ws::Reader::Status::TooBig},
  };
  for (const auto& c : cases) {
    // A new reader per case keeps a half-read message from reaching the next one. With the limit
    // at 10, a single 11-byte message is too big, and so are two 6-byte fragments, 12 together.
    // The 126-byte ping is over the limit too but must give Invalid: control frames may carry 125
    // bytes at most, and that rule wins.
    ws::Reader reader(true, 10);
    std::vector<ws::Incoming> got;
    EXPECT_EQ(read_all(reader, c.bytes, got), c.status) << c.what;
  }
}

TEST(EnginePacket, PayloadOfSharedBatches) {
  std::deque<Batch> batches{batch_of({Packet::message("a"), Packet::binary_message("\x01")}),
                            batch_of({Packet::of(PacketType::Ping)})};
  // Packets of different batches are joined with the same separator as packets within one batch,
  // so the receiver can't see where a batch ended.
  EXPECT_EQ(encode_payload(batches), "4a\x1e" "bAQ==\x1e" "2");
  EXPECT_EQ(batch_bytes(*batches.front()), 3u);
}

}  // namespace
}  // namespace tavrel::realtime::engine
