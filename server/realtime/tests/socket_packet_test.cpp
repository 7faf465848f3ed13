/*
 * Checks the Socket.IO text format in both directions and the token bucket that limits events.
 * Encoding is compared with exact strings; decoding goes through a Decoder, which takes a text
 * packet first, then the attachments it announced, and gives the result through take() once it
 * reports Packet. The bucket tests pass their own time points instead of reading the clock, so the
 * results don't depend on how fast the test runs.
 */
#include "realtime/socket/packet.hpp"
#include "realtime/socket/token_bucket.hpp"

#include <gtest/gtest.h>

namespace tavrel::realtime::socket {
namespace {

namespace json = boost::json;

// Keeps only the first encoded packet, the text one; attachments would follow it and are dropped
// here.
std::string text_of(Packet packet) { return encode(std::move(packet)).front().data; }

TEST(SocketPacket, EncodesEveryForm) {
  struct Case {
    Packet packet;
    std::string text;
  };
  std::vector<Case> cases;
  // The default namespace / is left out of the text, while any other is written after the type and
  // closed with a comma, even when nothing follows it, as in 1/admin,.
  cases.push_back({{PacketType::Connect, "/", std::nullopt, json::object{{"sid", "a"}}, {}}, R"(0{"sid":"a"})"});
  cases.push_back({{PacketType::Connect, "/custom", std::nullopt, json::object{{"sid", "a"}}, {}},
                   R"(0/custom,{"sid":"a"})"});
  cases.push_back({{PacketType::Disconnect, "/admin", std::nullopt, std::nullopt, {}}, "1/admin,"});
  // The acknowledgement id stands directly before the payload: 212 is type 2 with id 12, not a
  // number of its own.
  cases.push_back({{PacketType::Event, "/", 12, json::array{"hi", 1}, {}}, R"(212["hi",1])"});
  cases.push_back({{PacketType::Ack, "/x", 3, json::array{}, {}}, "3/x,3[]"});
  cases.push_back({{PacketType::ConnectError, "/", std::nullopt, json::object{{"message", "no"}}, {}},
                   R"(4{"message":"no"})"});
  for (auto& c : cases) EXPECT_EQ(text_of(c.packet), c.text);
}

TEST(SocketPacket, BinaryEventCarriesItsAttachments) {
  // Built as a plain Event, but its buffer makes it go out as type 5, a binary event. In the
  // expected text, 51- means type 5 with one attachment, and the bytes follow as a separate binary
  // packet.
  Packet packet{PacketType::Event, "/", std::nullopt,
                json::array{"file", json::object{{"_placeholder", true}, {"num", 0}}}, {std::string("\x01\x02", 2)}};
  auto out = encode(packet);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].data, R"(51-["file",{"_placeholder":true,"num":0}])");
  EXPECT_TRUE(out[1].binary);

  Decoder decoder(1000);
  EXPECT_EQ(decoder.add_text(out[0].data), Decoder::Result::NeedMore);
  EXPECT_EQ(decoder.add_binary(out[1].data), Decoder::Result::Packet);
  auto back = decoder.take();
  EXPECT_EQ(back.type, PacketType::BinaryEvent);
  ASSERT_EQ(back.buffers.size(), 1u);
  EXPECT_EQ(back.buffers[0], std::string("\x01\x02", 2));
}

TEST(SocketPacket, DecodesNamespaceIdAndPayload) {
  Decoder decoder(1000);
  ASSERT_EQ(decoder.add_text(R"(2/chat,42["msg",{"a":[1,2]}])"), Decoder::Result::Packet);
  auto packet = decoder.take();
  EXPECT_EQ(packet.type, PacketType::Event);
  EXPECT_EQ(packet.nsp, "/chat");
  EXPECT_EQ(packet.id, 42u);
  EXPECT_EQ(json::serialize(*packet.data), R"(["msg",{"a":[1,2]}])");

  // The same decoder goes on to the next packet after take(). A connect packet without a payload
  // leaves data empty rather than holding a JSON null.
  ASSERT_EQ(decoder.add_text("0"), Decoder::Result::Packet);
  EXPECT_FALSE(decoder.take().data);
  ASSERT_EQ(decoder.add_text("0/admin,"), Decoder::Result::Packet);
  EXPECT_EQ(decoder.take().nsp, "/admin");
}

TEST(SocketPacket, MalformedPacketsAreInvalid) {
  // Beyond broken syntax, the payload must suit the type: an event needs a non-empty array that
  // starts with a name, and connect is a reserved name; an acknowledgement needs an array, a
  // connect payload must be an object, and a disconnect carries none. A binary packet needs its
  // count and dash. The last text has a 16-digit id, which is refused.
  for (const char* text : {"", "7", "a", "2", "2{}", "2[]", "2[\"connect\"]", "2[{}]", "0[]", "1{}", "3{}",
                           "2[\"a\"", "5-[\"a\"]", "5x-[\"a\"]", "51[\"a\"]", "5999-[\"a\"]", "4", "21234567890123456[\"a\"]"}) {
    Decoder decoder(1000);
    EXPECT_EQ(decoder.add_text(text), Decoder::Result::Invalid) << text;
  }
  Decoder decoder(1000);
  EXPECT_EQ(decoder.add_binary("x"), Decoder::Result::Invalid);
  EXPECT_EQ(decoder.add_text(R"(52-["a",{"_placeholder":true,"num":0}])"), Decoder::Result::NeedMore);
  // While announced attachments are outstanding, another text packet is an error, even one that
  // would be valid by itself.
  EXPECT_EQ(decoder.add_text(R"(2["b"])"), Decoder::Result::Invalid);
}

TEST(SocketPacket, AttachmentsOfOnePacketAreCappedTogether) {
  // Each attachment fits the limit on its own; the third takes the packet's total over it.
  Decoder decoder(10);
  ASSERT_EQ(decoder.add_text(R"(53-["a",{"_placeholder":true,"num":0}])"), Decoder::Result::NeedMore);
  EXPECT_EQ(decoder.add_binary(std::string(4, 'x')), Decoder::Result::NeedMore);
  // 4 + 6 bytes reach the limit of 10 exactly, which is still allowed; the single byte after them
  // makes 11.
  EXPECT_EQ(decoder.add_binary(std::string(6, 'x')), Decoder::Result::NeedMore);
  EXPECT_EQ(decoder.add_binary("x"), Decoder::Result::Invalid);

  // The count starts again with every packet.
  Decoder fresh(10);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(fresh.add_text(R"(51-["a",{"_placeholder":true,"num":0}])"), Decoder::Result::NeedMore);
    EXPECT_EQ(fresh.add_binary(std::string(10, 'x')), Decoder::Result::Packet);
  }
}

TEST(TokenBucket, AllowsABurstThenTheRate) {
  const auto t0 = TokenBucket::Clock::time_point{};
  TokenBucket bucket(2, 3, t0);  // 2 per second after a burst of 3
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(bucket.take(t0));
  EXPECT_FALSE(bucket.take(t0));
  // 250 ms at 2 per second adds half a token, too little to take. The refused call still keeps
  // that half, so the next 250 ms complete one token at 500 ms.
  EXPECT_FALSE(bucket.take(t0 + std::chrono::milliseconds(250)));
  EXPECT_TRUE(bucket.take(t0 + std::chrono::milliseconds(500)));
  EXPECT_FALSE(bucket.take(t0 + std::chrono::milliseconds(500)));
  // A long pause refills no more than the burst.
  const auto later = t0 + std::chrono::hours(1);
  // An hour would add 7200 tokens, but the bucket holds 3, so the fourth call fails.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(bucket.take(later));
  EXPECT_FALSE(bucket.take(later));

  // The burst of 0 is raised to one token, so these calls pass only because a rate of 0 returns
  // before tokens are counted.
  TokenBucket unlimited(0, 0, t0);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(unlimited.take(t0));
}

}  // namespace
}  // namespace tavrel::realtime::socket
