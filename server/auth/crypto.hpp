#pragma once
// Small cryptographic helpers on OpenSSL: key derivation, hashing, randomness, comparisons.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::auth {

// HKDF with SHA-256 (RFC 5869): `length` bytes of key material from the secret.
std::vector<std::uint8_t> hkdf_sha256(std::string_view secret, std::string_view salt, std::string_view info,
                                      std::size_t length);
std::string sha256_hex(std::string_view data);
// `bytes` random bytes from the system's CSPRNG, written as lower-case hex.
std::string random_hex(std::size_t bytes);
// Compares without leaking where the texts differ.
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace tavrel::auth
