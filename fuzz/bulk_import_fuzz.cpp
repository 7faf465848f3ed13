// The bulk import's body (the materials a teacher's spreadsheet became in the browser), read as the
// import endpoint reads it before any right is checked: anything may be refused, nothing may crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <boost/json/parse.hpp>

#include "api/common/refusal.hpp"
#include "api/materials/material_fields.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  boost::system::error_code ec;
  const auto body = boost::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), ec);
  try {
    tavrel::api::read_material_batch(ec ? nullptr : &body);
  } catch (const tavrel::api::Refusal&) {
  }
  return 0;
}
