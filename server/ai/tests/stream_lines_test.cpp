// Lines split across the pieces a stream arrives in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/answer_json.hpp"
#include "ai/stream_lines.hpp"

using tavrel::ai::LineSplitter;

TEST(LineSplitter, JoinsLinesAndCharactersCutAcrossPieces) {
  // "é" is two bytes; the cut falls between them, and "\r\n" endings lose their "\r".
  const std::string stream = "{\"a\":\"caf\xC3\xA9\"}\r\n{\"b\":2}\n\n{\"c\"";
  // Every cut position is tried, both ends included, so one of the two pieces is sometimes empty.
  // That covers cuts inside the two-byte character and between "\r" and "\n".
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    auto collect = [&](std::string_view line) {
      lines.emplace_back(line);
      return true;
    };
    splitter.feed(std::string_view(stream).substr(0, cut), collect);
    splitter.feed(std::string_view(stream).substr(cut), collect);
    // The empty third line comes from the "\n\n" in the stream. The unfinished last object is not
    // delivered and stays in rest().
    ASSERT_EQ(lines, (std::vector<std::string>{"{\"a\":\"caf\xC3\xA9\"}", "{\"b\":2}", ""})) << cut;
    EXPECT_EQ(splitter.rest(), "{\"c\"");
  }
}

TEST(LineSplitter, StopsWhenAskedAndKeepsTheRest) {
  LineSplitter splitter;
  int seen = 0;
  EXPECT_FALSE(splitter.feed("one\ntwo\nthree\n", [&](std::string_view) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
  // The line that stopped the feed is consumed, and what follows is kept even though it is already
  // a complete line.
  EXPECT_EQ(splitter.rest(), "three\n");
}

TEST(AnswerJson, TextAtFollowsObjectsAndTheFirstArrayElement) {
  auto value = boost::json::parse(R"({"choices":[{"message":{"content":"hi"}}],"n":1})");
  ASSERT_NE(tavrel::ai::text_at(value, {"choices", "0", "message", "content"}), nullptr);
  EXPECT_EQ(*tavrel::ai::text_at(value, {"choices", "0", "message", "content"}), "hi");
  // The value is a number, and text_at yields only text. The next two lines show that a step that
  // can't be followed gives null as well, without throwing.
  EXPECT_EQ(tavrel::ai::text_at(value, {"n"}), nullptr);
  EXPECT_EQ(tavrel::ai::text_at(value, {"choices", "1"}), nullptr);
  EXPECT_EQ(tavrel::ai::text_at(value, {"missing", "content"}), nullptr);
}
