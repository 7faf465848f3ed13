#pragma once
// The window icon built into the program: 32 x 32 pixels, 8-bit RGBA, 4096 bytes.
#include <array>
#include <cstdint>

namespace tavrel::shell {

inline constexpr int kIconSize = 32;
using WindowIcon = std::array<std::uint8_t, kIconSize * kIconSize * 4>;

const WindowIcon& window_icon();

}  // namespace tavrel::shell
