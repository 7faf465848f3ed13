#pragma once

#include <cstdint>
#include <string_view>

namespace tavrel {

// The size limit used when a size text doesn't match the expected form: 20 MiB.
inline constexpr std::uint64_t kDefaultLogFileBytes = 20ull * 1024 * 1024;

// Reads a size such as "20m": digits with an optional unit k, m or g (any case) meaning
// KiB, MiB or GiB; no unit means bytes. Anything else (or an overflowing number) yields 20 MiB.
std::uint64_t parseSizeText(std::string_view text);

}  // namespace tavrel
