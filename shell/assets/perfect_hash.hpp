#pragma once
// The hash of the built-in asset table, shared by the build-time generator and the lookup so both place a
// key in the same slot. Hash-and-displace: one pass over the key yields a bucket and two slot hashes; the
// bucket's displacement pair picks the key's slot.
#include <cstdint>
#include <string_view>

namespace tavrel::shell {

struct KeyHash {
  std::uint32_t bucket;
  std::uint32_t f1;
  std::uint32_t f2;
};

struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

constexpr std::uint64_t mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

constexpr KeyHash hash_key(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ mix64(seed);
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  const std::uint64_t a = mix64(h);
  const std::uint64_t b = mix64(h ^ 0x9e3779b97f4a7c15ULL);
  return {static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)};
}

constexpr std::uint32_t displaced_slot(const KeyHash& h, Displacement d, std::uint32_t slots) {
  return static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(d.d2) + static_cast<std::uint64_t>(h.f1) * d.d1 + h.f2) % slots);
}

}  // namespace tavrel::shell
