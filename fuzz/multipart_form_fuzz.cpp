// Upload forms (multipart/form-data) read as the material and upload endpoints read them. The input's
// first line is the content type's parameters (the boundary), the rest is the body: anything may be
// refused, nothing may crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "api/common/multipart_body.hpp"
#include "api/common/refusal.hpp"

using namespace tavrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto line_end = input.find('\n');
  const std::string_view parameters = input.substr(0, line_end);
  const std::string_view body = line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);

  http::Request request{http::Verb::post, "/api/materials", 11};
  request.set(http::Field::content_type, "multipart/form-data; " + std::string(parameters));
  request.body().assign(body.data(), body.size());
  request.prepare_payload();
  const http::RequestContext ctx(std::move(request), "127.0.0.1", false);
  if (!api::is_multipart(ctx)) return 0;
  try {
    const auto form = api::MultipartBody::parse(ctx, "file");
    for (const char* name : {"title", "courseId", "type"}) form.fields.text(name, 200);
  } catch (const api::Refusal&) {
  } catch (const api::MalformedBody&) {
  }
  return 0;
}
