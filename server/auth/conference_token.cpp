/*
 * Builds the claims for one guest and one room as JSON, then signs them with HMAC-SHA256 into a
 * compact token. Each library object sits in an owning handle, so a throw at any step releases
 * those already made.
 */
#include "auth/conference_token.hpp"

#include <cjose/cjose.h>

#include <boost/json.hpp>
#include <memory>
#include <stdexcept>

#include "auth/jose_handles.hpp"

namespace tavrel::auth {

std::string conference_token(const ConferenceTokenRequest& request) {
  // The moderator flag is written as the text "true" or "false", not as a JSON boolean.
  boost::json::object user{{"id", request.guest.id},
                           {"name", request.guest.name},
                           {"email", request.guest.email},
                           {"moderator", request.guest.moderator ? "true" : "false"}};
  // With `now_s` 1000 and the default lifetime of 10800 seconds, the token is valid from 990 to
  // 11800. The ten seconds before now allow for a conference host whose clock runs slightly
  // behind.
  boost::json::object claims{{"aud", "jitsi"},
                             {"iss", request.app_id},
                             {"sub", request.host},
                             {"room", request.room},
                             {"iat", request.now_s},
                             {"nbf", request.now_s - 10},
                             {"exp", request.now_s + request.lifetime_s},
                             {"context", boost::json::object{{"user", std::move(user)}}}};
  const std::string payload = boost::json::serialize(claims);

  cjose_err err{};
  std::unique_ptr<cjose_jwk_t, JwkDeleter> jwk(cjose_jwk_create_oct_spec(
      reinterpret_cast<const std::uint8_t*>(request.secret.data()), request.secret.size(), &err));
  std::unique_ptr<cjose_header_t, HeaderDeleter> header(cjose_header_new(&err));
  if (!jwk || !header || !cjose_header_set(header.get(), CJOSE_HDR_ALG, CJOSE_HDR_ALG_HS256, &err) ||
      !cjose_header_set(header.get(), "typ", "JWT", &err)) {
    throw std::runtime_error("cannot prepare the conference token");
  }
  std::unique_ptr<cjose_jws_t, JwsDeleter> jws(cjose_jws_sign(
      jwk.get(), header.get(), reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size(), &err));
  // The exported text belongs to the JWS object. The return copies it into a string before the
  // handle releases that object.
  const char* compact = nullptr;
  if (!jws || !cjose_jws_export(jws.get(), &compact, &err) || !compact) {
    throw std::runtime_error("cannot sign the conference token");
  }
  return compact;
}

}  // namespace tavrel::auth
