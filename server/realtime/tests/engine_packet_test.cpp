#include "realtime/engine/packet.hpp"

#include <gtest/gtest.h>

namespace tavrel::realtime::engine {
namespace {

TEST(EnginePacket, PayloadRoundTripKeepsOrderTypesAndBinary) {
  std::vector<Packet> packets = {Packet::of(PacketType::Open, R"({"sid":"x"})"), Packet::message("hello €"),
                                 Packet::binary_message(std::string("\x00\x01\xff\x1e", 4)),
                                 Packet::of(PacketType::Ping), Packet::message("")};
  const auto body = encode_payload(packets);
  EXPECT_EQ(body, std::string("0{\"sid\":\"x\"}\x1e") + "4hello €\x1e" + "bAAH/Hg==\x1e" + "2\x1e" + "4");
  auto decoded = decode_payload(body);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, packets);
}

TEST(EnginePacket, MalformedPayloadsAreRefused) {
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
  EXPECT_FALSE(decode_text("a4"));
}

TEST(EnginePacket, Base64) {
  EXPECT_EQ(base64_encode("abcd"), "YWJjZA==");
  EXPECT_EQ(base64_decode("YWJjZA=="), "abcd");
  EXPECT_EQ(base64_decode(""), "");
  EXPECT_FALSE(base64_decode("YWJ"));
  EXPECT_FALSE(base64_decode("YW=jZA=="));
}

}  // namespace
}  // namespace tavrel::realtime::engine
