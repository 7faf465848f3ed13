#include "app/window_icon.hpp"

namespace tavrel::shell {

namespace {

// An indigo rounded square with a white "T", drawn at compile time so the pixels sit in the program's
// read-only data.
constexpr WindowIcon draw_icon() {
  WindowIcon pixels{};
  constexpr int radius = 7;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      // Distance outside the rounded corner decides coverage.
      const int cx =
          x < radius ? radius - x : (x > kIconSize - 1 - radius ? x - (kIconSize - 1 - radius) : 0);
      const int cy =
          y < radius ? radius - y : (y > kIconSize - 1 - radius ? y - (kIconSize - 1 - radius) : 0);
      const bool inside = cx * cx + cy * cy <= radius * radius;
      const bool bar = y >= 7 && y <= 11 && x >= 7 && x <= 24;
      const bool stem = y >= 7 && y <= 25 && x >= 14 && x <= 17;
      const int i = (y * kIconSize + x) * 4;
      if (!inside) continue;
      const bool white = bar || stem;
      pixels[i] = white ? 255 : 79;
      pixels[i + 1] = white ? 255 : 70;
      pixels[i + 2] = white ? 255 : 229;
      pixels[i + 3] = 255;
    }
  }
  return pixels;
}

constexpr WindowIcon kIcon = draw_icon();
static_assert(sizeof(kIcon) == 4096);

}  // namespace

const WindowIcon& window_icon() {
  return kIcon;
}

}  // namespace tavrel::shell
