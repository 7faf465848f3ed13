#pragma once
// The hash of the built-in asset table, shared by the build-time generator and the lookup so both place a
// key in the same slot. Hash-and-displace: one pass over the key yields a bucket and two slot hashes; the
// bucket's displacement pair picks the key's slot.
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Eight bytes per step, then the tail; each step is one multiply-xor-shift, so a 40-byte key costs a
// handful of multiplies.
inline KeyHash hash_key(std::string_view key, std::uint64_t seed) {
  constexpr std::uint64_t kMul = 0x9fb21c651e98df25ULL;
  std::uint64_t h = mix64(seed ^ key.size());
  std::size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, key.data() + i, 8);
    h = (h ^ word) * kMul;
    h ^= h >> 32;
  }
  std::uint64_t tail = 0;
  if (i < key.size()) std::memcpy(&tail, key.data() + i, key.size() - i);
  h = mix64(h ^ tail);
  const std::uint64_t b = mix64(h ^ 0x9e3779b97f4a7c15ULL);
  return {static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(b)};
}

constexpr std::uint32_t displaced_slot(const KeyHash& h, Displacement d, std::uint32_t slots) {
  return static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(d.d2) + static_cast<std::uint64_t>(h.f1) * d.d1 + h.f2) % slots);
}

}  // namespace tavrel::shell
