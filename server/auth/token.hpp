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

  // A short secret (a stored password, a saved API key) sealed for storage: {"value": text} encrypted
  // as above. open_text gives nullopt for anything not sealed with this key.
  std::string seal_text(std::string_view text) const;
  std::optional<std::string> open_text(std::string_view sealed) const;

 private:
  std::vector<std::uint8_t> key_;
};

}  // namespace tavrel::auth
