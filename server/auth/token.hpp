#pragma once
// The session token: claims as JSON, encrypted as a compact JWE (alg "dir", enc A256CBC-HS512) with a
// 64-byte key derived from the session secret by HKDF.
#include <boost/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::auth {

class TokenCodec {
 public:
  explicit TokenCodec(std::string_view session_secret);
  std::string encrypt(const boost::json::object& claims) const;
  // nullopt when the text is not a token sealed with this key (tampered, foreign or garbage).
  std::optional<boost::json::object> decrypt(std::string_view token) const;

 private:
  std::vector<std::uint8_t> key_;
};

}  // namespace tavrel::auth
