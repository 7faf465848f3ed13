/*
 * Picks a content coding, tags and compresses answer bodies, and answers 304 when the client
 * already holds the form it would get. Representation::make compresses once and represent chooses
 * among the stored forms for each request, while finish_json does the whole job for a body made
 * for a single request. Both settle the coding before comparing tags, because a coded form's tag
 * carries a suffix.
 */
#include "core/representation.hpp"

#include <brotli/encode.h>
#include <zlib.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <stdexcept>

#include "core/request_checks.hpp"

namespace tavrel::http {

namespace {

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Whether one Accept-Encoding header allows `coding` (directly or through "*") with a q above 0.
bool allows(std::string_view header, std::string_view coding) {
  // An entry that names the coding outranks "*" wherever it stands: with "gzip;q=0, *" gzip is
  // refused, while br, not being named, is allowed by the star.
  bool named = false, allowed = false, star = false;
  while (!header.empty()) {
    auto comma = header.find(',');
    std::string_view item = trim_header_space(header.substr(0, comma));
    header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
    auto semi = item.find(';');
    std::string_view name = trim_header_space(item.substr(0, semi));
    bool positive = true;
    if (semi != std::string_view::npos) {
      std::string_view param = trim_header_space(item.substr(semi + 1));
      if (param.size() >= 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=') {
        std::string_view q = trim_header_space(param.substr(2));
        // A q value is above zero when it has a digit from 1 to 9, so no number needs parsing:
        // "q=0.5" passes and "q=0.000" does not. An entry without a q stays allowed.
        positive = false;
        for (char c : q) {
          if (c >= '1' && c <= '9') positive = true;
        }
      }
    }
    if (iequal(name, coding)) {
      named = true;
      allowed = positive;
    } else if (name == "*") {
      star = positive;
    }
  }
  return named ? allowed : star;
}

}  // namespace

Coding accepted_coding(const RequestContext& ctx, bool brotli_offered, bool gzip_offered) {
  if (!brotli_offered && !gzip_offered) return Coding::identity;
  auto it = ctx.request().find(Field::accept_encoding);
  // A client that sends no Accept-Encoding gets the plain bytes.
  if (it == ctx.request().end()) return Coding::identity;
  std::string_view header = it->value();
  if (brotli_offered && allows(header, "br")) return Coding::brotli;
  if (gzip_offered && allows(header, "gzip")) return Coding::gzip;
  return Coding::identity;
}

std::string gzip_compress(std::string_view bytes, int level) {
  z_stream zs{};
  // 15 + 16: a gzip wrapper rather than a bare zlib stream.
  if (deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("gzip: could not start");
  // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete
  // the stream; any result other than Z_STREAM_END is therefore a failure.
  std::string out(deflateBound(&zs, static_cast<uLong>(bytes.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = static_cast<uInt>(bytes.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  // Releases zlib's state before the check below can throw.
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("gzip: could not compress");
  return out;
}

std::string brotli_compress(std::string_view bytes, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  // Carries the buffer's capacity into the encoder and the compressed length out of it.
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli: could not compress");
  }
  out.resize(size);
  return out;
}

std::string strong_etag(std::string_view bytes) {
  // Two independent 64-bit FNV-1a sums and the length: collisions between versions of one answer
  // are out of practical reach.
  std::uint64_t a = 14695981039346656037ull, b = 0x84222325cbf29ce4ull;
  for (unsigned char c : bytes) {
    a = (a ^ c) * 1099511628211ull;
    // The multiplier is the same as for `a`; the different starting value and the constant added
    // at each byte are what set the two sums apart.
    b = (b ^ c) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string tag = "\"";
  for (std::uint64_t v : {a, b, static_cast<std::uint64_t>(bytes.size())}) {
    // Leading zeros are kept, so each value takes 16 digits and a tag is 48 digits between its
    // quotes.
    for (int shift = 60; shift >= 0; shift -= 4) tag.push_back(hex[(v >> shift) & 0xf]);
  }
  tag.push_back('"');
  return tag;
}

bool none_match_hits(const RequestContext& ctx, std::string_view etag) {
  const auto& req = ctx.request();
  // Beast keeps fields of one name next to each other, so stepping on from the first covers
  // repeated If-None-Match lines.
  for (auto it = req.find(Field::if_none_match); it != req.end() && it->name() == Field::if_none_match; ++it) {
    std::string_view list = it->value();
    while (!list.empty()) {
      auto comma = list.find(',');
      std::string_view tag = trim_header_space(list.substr(0, comma));
      list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
      if (tag == "*") return true;
      // `etag` comes with its quotes and without a weak prefix, so only the prefix has to go
      // before comparing.
      if (tag.starts_with("W/")) tag.remove_prefix(2);
      if (tag == etag) return true;
    }
  }
  return false;
}

std::shared_ptr<const Representation> Representation::make(std::string content_type, std::string bytes,
                                                           std::size_t compress_from) {
  auto rep = std::make_shared<Representation>();
  rep->content_type = std::move(content_type);
  rep->etag = strong_etag(bytes);
  if (bytes.size() >= compress_from) {
    rep->brotli = brotli_compress(bytes);
    // An emptied form counts as not offered, so represent never sends a coded body that is no
    // smaller than the plain one.
    if (rep->brotli.size() >= bytes.size()) rep->brotli.clear();
    rep->gzip = gzip_compress(bytes);
    if (rep->gzip.size() >= bytes.size()) rep->gzip.clear();
  }
  // Moved last: the tag and both compressed forms are made from `bytes`.
  rep->identity = std::move(bytes);
  return rep;
}

Response represent(const RequestContext& ctx, const Representation& body, unsigned status) {
  const Coding coding = accepted_coding(ctx, !body.brotli.empty(), !body.gzip.empty());
  std::string etag = body.etag;
  const std::string* bytes = &body.identity;
  if (coding != Coding::identity) {
    // The suffix goes inside the closing quote: "12ab" becomes "12ab-br". Forms with different
    // bytes must not share a strong tag.
    etag.insert(etag.size() - 1, coding == Coding::brotli ? "-br" : "-gz");
    bytes = coding == Coding::brotli ? &body.brotli : &body.gzip;
  }
  // Only a 200 may turn into a 304; an error page sent with status 404 goes out in full even when
  // its tag matches.
  const bool unchanged = status == 200 && none_match_hits(ctx, etag);
  Response res{unchanged ? Status::not_modified : static_cast<Status>(status), 11};
  res.set(Field::etag, etag);
  res.set(Field::vary, "Accept-Encoding");
  if (!unchanged) {
    res.set(Field::content_type, body.content_type);
    if (coding == Coding::brotli) res.set(Field::content_encoding, "br");
    if (coding == Coding::gzip) res.set(Field::content_encoding, "gzip");
    res.body() = *bytes;
  }
  res.prepare_payload();
  return res;
}

void finish_json(const RequestContext& ctx, Response& res, std::size_t compress_from) {
  // A body that is already coded must not be compressed again, and an existing tag belongs to
  // whoever set it.
  if (res.find(Field::content_encoding) != res.end() || res.find(Field::etag) != res.end()) return;
  auto type = res.find(Field::content_type);
  if (type == res.end() || !type->value().starts_with("application/json")) return;
  const bool cacheable =
      res.result() == Status::ok && (ctx.method() == Verb::get || ctx.method() == Verb::head);
  // Taken from the uncompressed body, so the tag can be compared before any compression is paid
  // for.
  std::string etag = cacheable ? strong_etag(res.body()) : std::string{};
  Coding coding = Coding::identity;
  if (res.body().size() >= compress_from) {
    coding = accepted_coding(ctx, true, true);
    // Set even when this client gets plain bytes, since a cache must know that another client's
    // answer may differ.
    res.set(Field::vary, "Accept-Encoding");
  }
  if (cacheable) {
    if (coding != Coding::identity) etag.insert(etag.size() - 1, coding == Coding::brotli ? "-br" : "-gz");
    res.set(Field::etag, etag);
    if (none_match_hits(ctx, etag)) {
      res.result(Status::not_modified);
      res.erase(Field::content_type);
      // The body has to be empty before prepare_payload, which throws for a 304 that has one.
      res.body().clear();
      res.prepare_payload();
      return;
    }
  }
  if (coding == Coding::identity) return;
  // Made for one request: the fastest settings, which still shrink JSON several times.
  std::string packed = coding == Coding::brotli ? brotli_compress(res.body(), 1) : gzip_compress(res.body(), 1);
  if (packed.size() >= res.body().size()) {
    // The plain body goes out after all, so the tag with the coding suffix set above is replaced
    // by the plain one.
    if (cacheable) res.set(Field::etag, strong_etag(res.body()));
    return;
  }
  res.set(Field::content_encoding, coding == Coding::brotli ? "br" : "gzip");
  res.body() = std::move(packed);
  // Brings Content-Length in line with the compressed body.
  res.prepare_payload();
}

}  // namespace tavrel::http
