// Character counts and well-formedness of outside text, as every length limit reads them.
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct Case {
  std::string_view text;
  std::size_t length;
  bool valid;
  const char* what;
};

TEST(Utf8, CountsCodePointsAndEachByteOfABrokenSequence) {
  // A well-formed sequence counts as one, and each byte of a broken one counts by itself: the four
  // bytes beyond U+10FFFF give 4. The literal holding \x80 is split before b because b is a hex
  // digit and would be read as part of the escape.
  const Case cases[] = {
      {"", 0, true, "empty"},
      {"abc", 3, true, "ASCII"},
      {"\xC4\x8D\xC5\xA1\xC5\xBE", 3, true, "two-byte letters"},
      {"\xE2\x82\xAC", 1, true, "three-byte sign"},
      {"\xF0\x9F\x98\x80", 1, true, "four-byte emoji"},
      {"\xC3", 1, false, "truncated sequence"},
      {"\xC0\xAF", 2, false, "overlong form"},
      {"\xED\xA0\x80", 3, false, "surrogate half"},
      {"a\x80"
       "b",
       3, false, "stray continuation byte"},
      {"\xF4\x90\x80\x80", 4, false, "beyond U+10FFFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tavrel::utf8_length(c.text), c.length) << c.what;
    EXPECT_EQ(tavrel::is_valid_utf8(c.text), c.valid) << c.what;
  }
}

}  // namespace

TEST(Utf8, APrefixEndsBetweenCharacters) {
  EXPECT_EQ(tavrel::utf8_prefix("abc", 2), "ab");
  EXPECT_EQ(tavrel::utf8_prefix("abc", 9), "abc");
  // The limit counts characters, not bytes: 2 keeps four bytes here, and 1 keeps all four bytes of
  // the emoji below.
  EXPECT_EQ(tavrel::utf8_prefix("\xC4\x8D\xC5\xA1\xC5\xBE", 2), "\xC4\x8D\xC5\xA1");
  EXPECT_EQ(tavrel::utf8_prefix("\xF0\x9F\x98\x80x", 1), "\xF0\x9F\x98\x80");
  EXPECT_EQ(tavrel::utf8_prefix("", 3), "");
}
