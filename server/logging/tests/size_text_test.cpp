/*
 * Checks how text settings become a size or a log level, mainly that malformed input falls back to
 * the default and raises no error.
 */
#include <gtest/gtest.h>

#include "logging/level.hpp"
#include "logging/size_text.hpp"

namespace {

struct SizeCase {
  const char* text;
  std::uint64_t bytes;
};

TEST(SizeText, ReadsDigitsWithOptionalUnit) {
  // The value 20971520 is both "20m" and the fallback. "20mb" falls back because its last letter
  // is no unit, "1.5m" because of the dot, and "3G" shows a result beyond 32 bits.
  const SizeCase cases[] = {
      {"20m", 20971520},
      {"5K", 5120},
      {"5k", 5120},
      {"1g", 1073741824},
      {"3G", 3221225472},
      {"2M", 2097152},
      {"512", 512},
      {"0", 0},
      {"abc", 20971520},
      {"", 20971520},
      {"m", 20971520},
      {"20mb", 20971520},
      {"1.5m", 20971520},
      {" 20m", 20971520},
      {"-1k", 20971520},
      {"10t", 20971520},
      {"99999999999999999999", 20971520},
      {"17179869184g", 20971520},  // overflows 64 bits once multiplied
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tavrel::parseSizeText(c.text), c.bytes) << '"' << c.text << '"';
  }
}

TEST(LogLevelSetting, UnsetOrUnknownMeansInfo) {
  using tavrel::LogLevel;
  // A null pointer is what getenv returns for an unset variable.
  EXPECT_EQ(tavrel::levelFromSetting(nullptr), LogLevel::info);
  EXPECT_EQ(tavrel::levelFromSetting(""), LogLevel::info);
  EXPECT_EQ(tavrel::levelFromSetting("verbose"), LogLevel::info);
  EXPECT_EQ(tavrel::levelFromSetting("http"), LogLevel::http);
  EXPECT_EQ(tavrel::levelFromSetting("DEBUG"), LogLevel::debug);
  // Surrounding white space is ignored, as is case in the line above.
  EXPECT_EQ(tavrel::levelFromSetting(" warn\n"), LogLevel::warn);
  EXPECT_EQ(tavrel::levelFromSetting("error"), LogLevel::error);
}

}  // namespace
