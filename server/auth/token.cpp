/*
 * Turns JSON claims into encrypted compact tokens and back, using cjose. The constructor derives
 * the key once, and each encrypt or decrypt wraps it in a short-lived JWK handle. Decrypting goes
 * through a shape check, import, a header check, decryption and JSON parsing, and a token that
 * fails one of these gives nullopt. Failures while making a token throw instead. Sealed texts take
 * the same path as a one-member claims object.
 */
#include "auth/token.hpp"

#include <cjose/cjose.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include "auth/crypto.hpp"
#include "auth/jose_handles.hpp"

namespace tavrel::auth {

namespace {

// Never returns null, so callers use the handle unchecked. A failure here throws even out of
// decrypt, since it is no fault of the token.
std::unique_ptr<cjose_jwk_t, JwkDeleter> make_jwk(const std::vector<std::uint8_t>& key) {
  cjose_err err{};
  std::unique_ptr<cjose_jwk_t, JwkDeleter> jwk(cjose_jwk_create_oct_spec(key.data(), key.size(), &err));
  if (!jwk) throw std::runtime_error("cannot create the session key");
  return jwk;
}

// Base64url parts only. The library's decoder asserts (and so aborts the whole process) on a part
// whose length leaves a remainder of one, or on characters outside the alphabet such as '='.
bool is_compact_serialization(std::string_view token) {
  // Characters since the last dot. Four base64 characters carry three bytes, so one left over
  // holds six bits, less than a byte: "abcde" has 5 % 4 == 1 and is refused. An empty part passes,
  // as "dir" tokens need.
  std::size_t part_length = 0;
  for (char c : token) {
    if (c == '.') {
      if (part_length % 4 == 1) return false;
      part_length = 0;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') {
      ++part_length;
    } else {
      return false;
    }
  }
  // No dot follows the last part, so the loop has not checked its length.
  return part_length % 4 != 1;
}

}  // namespace

// A256CBC-HS512 uses 32 of the 64 bytes for the MAC and 32 for AES. Changing the label or the
// length makes every token and sealed text issued so far unreadable.
TokenCodec::TokenCodec(std::string_view session_secret)
    : key_(hkdf_sha256(session_secret, "", "tavrel session token encryption key", 64)) {}

std::string TokenCodec::encrypt(const boost::json::object& claims) const {
  cjose_err err{};
  auto jwk = make_jwk(key_);
  std::unique_ptr<cjose_header_t, HeaderDeleter> header(cjose_header_new(&err));
  if (!header || !cjose_header_set(header.get(), CJOSE_HDR_ALG, CJOSE_HDR_ALG_DIR, &err) ||
      !cjose_header_set(header.get(), CJOSE_HDR_ENC, CJOSE_HDR_ENC_A256CBC_HS512, &err)) {
    throw std::runtime_error("cannot build the token header");
  }
  std::string plain = boost::json::serialize(claims);
  std::unique_ptr<cjose_jwe_t, JweDeleter> jwe(cjose_jwe_encrypt(
      jwk.get(), header.get(), reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(), &err));
  if (!jwe) throw std::runtime_error("cannot encrypt the session token");
  std::unique_ptr<char, JoseFreeDeleter> compact(cjose_jwe_export(jwe.get(), &err));
  if (!compact) throw std::runtime_error("cannot write the session token");
  // The return value copies the text before the handle frees cjose's buffer.
  return compact.get();
}

std::optional<boost::json::object> TokenCodec::decrypt(std::string_view token) const {
  // A compact JWE has five dot-separated parts; refuse anything else before handing it to the library.
  if (token.empty() || token.size() > 64 * 1024 || std::count(token.begin(), token.end(), '.') != 4 ||
      !is_compact_serialization(token)) {
    return std::nullopt;
  }
  cjose_err err{};
  std::unique_ptr<cjose_jwe_t, JweDeleter> jwe(cjose_jwe_import(token.data(), token.size(), &err));
  if (!jwe) return std::nullopt;
  // Only the algorithm pair we issue is accepted.
  cjose_header_t* header = cjose_jwe_get_protected(jwe.get());
  // The header comes from the token itself, so it is checked before the key is used.
  const char* alg = header ? cjose_header_get(header, CJOSE_HDR_ALG, &err) : nullptr;
  const char* enc = header ? cjose_header_get(header, CJOSE_HDR_ENC, &err) : nullptr;
  if (!alg || !enc || std::string_view(alg) != CJOSE_HDR_ALG_DIR ||
      std::string_view(enc) != CJOSE_HDR_ENC_A256CBC_HS512) {
    return std::nullopt;
  }
  auto jwk = make_jwk(key_);
  std::size_t length = 0;
  std::unique_ptr<std::uint8_t, JoseFreeDeleter> plain(cjose_jwe_decrypt(jwe.get(), jwk.get(), &length, &err));
  if (!plain) return std::nullopt;
  // With an error code, malformed JSON becomes nullopt instead of an exception.
  boost::system::error_code ec;
  auto value = boost::json::parse(std::string_view(reinterpret_cast<const char*>(plain.get()), length), ec);
  if (ec || !value.is_object()) return std::nullopt;
  // The claims are returned unjudged; an "exp" in the past does not stop a token from opening.
  return value.as_object();
}

std::string TokenCodec::seal_text(std::string_view text) const {
  return encrypt(boost::json::object{{"value", text}});
}

std::optional<std::string> TokenCodec::open_text(std::string_view sealed) const {
  auto claims = decrypt(sealed);
  // Points into claims, so the text is copied out before claims goes away.
  const auto* value = claims ? claims->if_contains("value") : nullptr;
  if (!value || !value->is_string()) return std::nullopt;
  return std::string(value->get_string());
}

}  // namespace tavrel::auth
