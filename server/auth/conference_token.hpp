#pragma once
// Admission tokens for a self-hosted video conference service that lets in only signed guests: a JWT
// (HS256, signed with the service's shared secret) naming one room, the guest and whether they lead it.
#include <cstdint>
#include <string>

namespace tavrel::auth {

struct ConferenceGuest {
  std::string id;
  std::string name;
  std::string email;
  bool moderator = false;
};

struct ConferenceTokenRequest {
  std::string app_id;   // the token's issuer, as the conference service knows this portal
  std::string secret;   // the shared signing secret
  std::string host;     // the conference host (the token's subject)
  std::string room;
  ConferenceGuest guest;
  std::int64_t now_s = 0;
  std::int64_t lifetime_s = 3 * 3600;
};

// The compact JWS; throws std::runtime_error when it cannot be signed.
std::string conference_token(const ConferenceTokenRequest& request);

}  // namespace tavrel::auth
