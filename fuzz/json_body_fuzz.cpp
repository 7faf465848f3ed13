// Request bodies read as JSON and their fields through the one body reader, as endpoints read them:
// anything may be refused (a Refusal or MalformedBody), nothing may crash.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"

using namespace tavrel;

namespace {

template <typename Read>
void attempt(Read read) {
  try {
    read();
  } catch (const api::Refusal&) {
  } catch (const api::MalformedBody&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  http::Request request{http::Verb::post, "/api/x", 11};
  request.set(http::Field::content_type, "application/json");
  request.body().assign(reinterpret_cast<const char*>(data), size);
  request.prepare_payload();
  const http::RequestContext ctx(std::move(request), "127.0.0.1", false);
  attempt([&] {
    const auto body = api::JsonBody::parse(ctx, size % 2 ? api::Language::Slovenian : api::Language::English);
    for (const char* name : {"a", "title", "id", "n", "items"}) {
      attempt([&] { body.field(name); });
      attempt([&] { body.text(name, 50); });
      attempt([&] { body.text_as_given(name, 50); });
      attempt([&] { body.required_text(name, 50, "missing"); });
      attempt([&] { body.id(name); });
      attempt([&] { body.integer(name, -1000, 1000); });
      attempt([&] { body.number(name, -1.5, 1e6); });
      attempt([&] { body.flag(name); });
      attempt([&] { body.array(name, 10); });
      attempt([&] { body.id_list(name, 10, "a list of ids"); });
    }
  });
  return 0;
}
