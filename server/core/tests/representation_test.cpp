/*
 * Checks how JSON answers are negotiated, compressed and tagged. The helpers build a request
 * context from a few headers, a body large enough to be compressed, and an unpacker that proves
 * the compressed bytes restore the original. The tests go from choosing a coding, through
 * representations prepared in advance, to finish_json, which edits a response in place.
 */
#include "core/representation.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

using namespace tavrel;
using http::Coding;

namespace {

http::RequestContext request(std::initializer_list<std::pair<http::Field, std::string>> headers,
                             http::Verb verb = http::Verb::get) {
  http::Request req{verb, "/api/things", 11};
  for (auto& [field, value] : headers) req.insert(field, value);
  return http::RequestContext(std::move(req), "127.0.0.1", false);
}

std::string gunzip(const std::string& packed) {
  z_stream zs{};
  // 15 selects the largest window (32 KiB) and adding 16 makes zlib expect a gzip header and
  // trailer, so a bare zlib stream would fail here.
  EXPECT_EQ(inflateInit2(&zs, 15 + 16), Z_OK);
  // Z_FINISH unpacks in a single call and reaches Z_STREAM_END only if the whole output fits, so
  // test bodies must stay within 1 MiB. total_out then cuts the buffer to the real length.
  std::string out(1 << 20, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  zs.avail_in = static_cast<uInt>(packed.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

// The 200 entries come to 6491 bytes, well above the 1024 passed to make() below, and their
// repetition compresses well.
std::string big_json() {
  std::string body = "[";
  for (int i = 0; i < 200; ++i) body += std::string(i ? "," : "") + "{\"id\":\"m" + std::to_string(i) + "\",\"title\":\"Material\"}";
  return body + "]";
}

}  // namespace

TEST(ContentCoding, FollowsAcceptEncodingWithQualities) {
  struct Case {
    const char* header;
    Coding expected;
  } cases[] = {
      {"", Coding::identity},
      {"gzip, deflate, br", Coding::brotli},
      {"gzip", Coding::gzip},
      {"GZIP", Coding::gzip},
      {"br;q=0, gzip", Coding::gzip},
      {"br;q=0.0, gzip;q=0", Coding::identity},
      {"br;q=0.5", Coding::brotli},
      {"*", Coding::brotli},
      {"*;q=0, gzip", Coding::gzip},
      {"identity", Coding::identity},
      {"gzipx, xbr", Coding::identity},  // names are matched whole
  };
  for (const auto& c : cases) {
    // An empty string in the table stands for a request without the header, not for an empty
    // header.
    auto ctx = c.header[0] ? request({{http::Field::accept_encoding, c.header}}) : request({});
    // The two flags say whether brotli and gzip are on offer, in that order. With equal qualities
    // brotli is preferred wherever it stands in the list, q=0 rules a coding out, and an entry
    // naming a coding outranks "*".
    EXPECT_EQ(http::accepted_coding(ctx, true, true), c.expected) << c.header;
  }
  // Only what is on offer is chosen.
  EXPECT_EQ(http::accepted_coding(request({{http::Field::accept_encoding, "br, gzip"}}), false, true), Coding::gzip);
  EXPECT_EQ(http::accepted_coding(request({{http::Field::accept_encoding, "br"}}), false, true), Coding::identity);
}

TEST(Representation, EachFormHasItsOwnTagAnd304OnlyForThatTag) {
  const std::string body = big_json();
  auto rep = http::Representation::make("application/json", body, 1024);
  ASSERT_FALSE(rep->gzip.empty());
  ASSERT_FALSE(rep->brotli.empty());
  EXPECT_EQ(gunzip(rep->gzip), body);
  // The tag follows the bytes.
  EXPECT_EQ(rep->etag, http::strong_etag(body));
  EXPECT_NE(rep->etag, http::strong_etag(body + " "));

  auto plain = http::represent(request({}), *rep);
  EXPECT_EQ(plain.result_int(), 200u);
  EXPECT_EQ(plain.body(), body);
  EXPECT_EQ(plain[http::Field::etag], rep->etag);
  // Vary is expected on the uncompressed form too, since a cache must know that another
  // Accept-Encoding would get other bytes.
  EXPECT_EQ(plain[http::Field::vary], "Accept-Encoding");

  auto gz = http::represent(request({{http::Field::accept_encoding, "gzip"}}), *rep);
  EXPECT_EQ(gz[http::Field::content_encoding], "gzip");
  EXPECT_EQ(gunzip(gz.body()), body);
  // Copied into a string because the table below joins it with other text.
  const std::string gz_tag(gz[http::Field::etag]);
  EXPECT_NE(gz_tag, rep->etag);

  // If-None-Match is tried with the bare tag, the weak "W/" form, a list and "*", all giving 304.
  // A tag from the other coding gives 200, in both directions.
  struct Case {
    std::string accept;
    std::string if_none_match;
    unsigned status;
  } cases[] = {
      {"gzip", gz_tag, 304},
      {"gzip", "W/" + gz_tag, 304},
      {"gzip", "\"a\", " + gz_tag, 304},
      {"gzip", "*", 304},
      {"gzip", rep->etag, 200},  // the identity tag names other bytes
      {"", gz_tag, 200},
      {"", rep->etag, 304},
  };
  for (const auto& c : cases) {
    auto ctx = c.accept.empty() ? request({{http::Field::if_none_match, c.if_none_match}})
                                : request({{http::Field::accept_encoding, c.accept},
                                           {http::Field::if_none_match, c.if_none_match}});
    auto res = http::represent(ctx, *rep);
    EXPECT_EQ(res.result_int(), c.status) << c.accept << " / " << c.if_none_match;
    if (c.status == 304) {
      EXPECT_TRUE(res.body().empty());
    }
  }

  // Small bodies are not compressed.
  auto small = http::Representation::make("application/json", "{\"ok\":true}", 1024);
  EXPECT_TRUE(small->gzip.empty());
  EXPECT_TRUE(small->brotli.empty());
}

TEST(FinishJson, TagsReadsAndCompressesLargeAnswers) {
  const std::string body = big_json();
  // prepare_payload() sets Content-Length for the plain body, so the later check shows that
  // finish_json replaces it after compressing.
  auto make = [&](unsigned status, std::string text) {
    http::Response res{static_cast<http::Status>(status), 11};
    res.set(http::Field::content_type, "application/json");
    res.body() = std::move(text);
    res.prepare_payload();
    return res;
  };

  auto res = make(200, body);
  http::finish_json(request({{http::Field::accept_encoding, "gzip"}}), res);
  EXPECT_EQ(res[http::Field::content_encoding], "gzip");
  EXPECT_EQ(gunzip(res.body()), body);
  EXPECT_EQ(res[http::Field::content_length], std::to_string(res.body().size()));
  const std::string tag(res[http::Field::etag]);

  // A fresh response is needed because finish_json has already compressed the first one in place.
  // The same body and coding must give the same tag for the 304 to follow.
  auto again = make(200, body);
  http::finish_json(request({{http::Field::accept_encoding, "gzip"}, {http::Field::if_none_match, tag}}), again);
  EXPECT_EQ(again.result_int(), 304u);
  EXPECT_TRUE(again.body().empty());

  // Small answers stay as they are; answers to writes get no tag but are still compressed.
  auto small = make(200, "{\"a\":1}");
  http::finish_json(request({{http::Field::accept_encoding, "gzip"}}), small);
  EXPECT_EQ(small.body(), "{\"a\":1}");
  EXPECT_EQ(small.find(http::Field::content_encoding), small.end());

  auto created = make(201, body);
  // The body still exceeds the compression size, so a missing tag here comes from the POST or its
  // 201, not from the length.
  http::finish_json(request({{http::Field::accept_encoding, "gzip"}}, http::Verb::post), created);
  EXPECT_EQ(created.find(http::Field::etag), created.end());
  EXPECT_EQ(gunzip(created.body()), body);
}
