#pragma once
// One answer body held ready to send many times: its bytes, their compressed forms and a strong
// entity tag per form, with the conditional-request and content-coding rules applied when sending.
#include <memory>
#include <string>
#include <string_view>

#include "core/request_context.hpp"

namespace tavrel::http {

enum class Coding { identity, brotli, gzip };

// The coding the client takes among those on offer: brotli before gzip before none. "q=0" refuses.
Coding accepted_coding(const RequestContext& ctx, bool brotli_offered, bool gzip_offered);

// Higher levels compress better and cost more; answers compressed once and sent many times take more.
std::string gzip_compress(std::string_view bytes, int level = 6);
std::string brotli_compress(std::string_view bytes, int quality = 5);

// A strong entity tag ("...", quotes included) derived from the bytes.
std::string strong_etag(std::string_view bytes);
// True when If-None-Match lists `etag` (or "*"); weak tags compare by their value.
bool none_match_hits(const RequestContext& ctx, std::string_view etag);

struct Representation {
  std::string content_type;
  std::string identity;
  std::string brotli;  // empty when not offered
  std::string gzip;    // empty when not offered
  std::string etag;    // of the identity bytes; the coded forms add "-br" / "-gz"

  // Builds the tag and, for bodies of at least `compress_from` bytes, both compressed forms
  // (kept only when they are smaller).
  static std::shared_ptr<const Representation> make(std::string content_type, std::string bytes,
                                                     std::size_t compress_from);
};

// The answer for `ctx`: 304 without a body when its If-None-Match holds the tag of the form it
// would get, else `status` with that form. Always carries ETag and "Vary: Accept-Encoding".
Response represent(const RequestContext& ctx, const Representation& body, unsigned status = 200);

// For a JSON answer made for this request alone: a 200 to GET/HEAD gets a strong ETag (and becomes
// 304 when If-None-Match holds it); a body of at least `compress_from` bytes is compressed when the
// client takes brotli or gzip. Answers that already carry an ETag or a coding are left alone.
void finish_json(const RequestContext& ctx, Response& res, std::size_t compress_from = 1024);

}  // namespace tavrel::http
