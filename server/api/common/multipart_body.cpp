/*
 * Turns a multipart/form-data request into text fields plus at most one file. MultipartBody::parse
 * checks the content type, takes the boundary from it, and has split_parts cut the body into
 * header and content slices. For each slice part_header finds the disposition line and
 * header_parameter reads the name out of it, which decides between file and field. Slices are
 * views into the request body until parse copies them out, and a failed check throws instead of
 * returning a partial form.
 */
#include "api/common/multipart_body.hpp"

#include <algorithm>
#include <cctype>

#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"

namespace tavrel::api {

namespace {

constexpr std::size_t kMaxParts = 32;
constexpr std::size_t kMaxFieldBytes = 1024 * 1024;

std::string lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes above 127 would be where char is signed.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

[[noreturn]] void malformed() { refuse(400, "Malformed multipart form"); }

// The value of `name=` in a header such as `form-data; name="title"; filename="a.pdf"`; nullopt
// when absent. Quoted values may hold escaped quotes.
std::optional<std::string> header_parameter(std::string_view header, std::string_view name) {
  std::size_t pos = 0;
  while (pos < header.size()) {
    auto semi = header.find(';', pos);
    if (semi == std::string_view::npos) return std::nullopt;
    pos = semi + 1;
    while (pos < header.size() && header[pos] == ' ') ++pos;
    auto eq = header.find('=', pos);
    if (eq == std::string_view::npos) return std::nullopt;
    // Only the header side is lowered, so `name` must be passed in lower case. On a mismatch `pos`
    // stays past the last semicolon and the next search moves on: looking for filename in the
    // example above skips name, then finds the second semicolon.
    if (lower(header.substr(pos, eq - pos)) != name) continue;
    pos = eq + 1;
    std::string value;
    if (pos < header.size() && header[pos] == '"') {
      for (++pos; pos < header.size() && header[pos] != '"'; ++pos) {
        // The backslash is dropped and the character after it kept, so an escaped quote doesn't
        // end the value.
        if (header[pos] == '\\' && pos + 1 < header.size()) ++pos;
        value += header[pos];
      }
    } else {
      auto end = header.find(';', pos);
      value = std::string(header.substr(pos, end == std::string_view::npos ? header.size() - pos : end - pos));
    }
    return value;
  }
  return std::nullopt;
}

std::string boundary_of(const http::RequestContext& ctx) {
  const std::string type = ctx.header("content-type");
  auto boundary = header_parameter(type, "boundary");
  // RFC 2046: 1 to 70 characters.
  if (!boundary || boundary->empty() || boundary->size() > 70) malformed();
  return *boundary;
}

struct RawPart {
  std::string_view headers;
  std::string_view body;
};

std::vector<RawPart> split_parts(std::string_view body, const std::string& boundary) {
  const std::string delimiter = "--" + boundary;
  std::vector<RawPart> parts;
  auto pos = body.find(delimiter);
  if (pos == std::string_view::npos) malformed();
  pos += delimiter.size();
  // The line break before a delimiter belongs to the delimiter, so content `abc` followed by CRLF
  // and the next delimiter yields exactly three bytes.
  const std::string next_delimiter = "\r\n" + delimiter;
  while (true) {
    if (body.substr(pos, 2) == "--") return parts;  // the closing delimiter
    // A body that ends here gives a shorter slice, which matches neither test and is refused.
    if (body.substr(pos, 2) != "\r\n") malformed();
    pos += 2;
    auto end = body.find(next_delimiter, pos);
    if (end == std::string_view::npos) malformed();
    auto part = body.substr(pos, end - pos);
    auto split = part.find("\r\n\r\n");
    if (split == std::string_view::npos) malformed();
    parts.push_back({part.substr(0, split), part.substr(split + 4)});
    // Counted after the push, so 32 parts pass, the file included, and the 33rd is refused.
    if (parts.size() > kMaxParts) malformed();
    pos = end + next_delimiter.size();
  }
}

// The value of one header line of a part (case-insensitive name); "" when absent.
std::string part_header(std::string_view headers, std::string_view name) {
  std::size_t pos = 0;
  while (pos < headers.size()) {
    auto end = headers.find("\r\n", pos);
    if (end == std::string_view::npos) end = headers.size();
    auto line = headers.substr(pos, end - pos);
    auto colon = line.find(':');
    if (colon != std::string_view::npos && lower(line.substr(0, colon)) == name) {
      auto value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      return std::string(value);
    }
    pos = end + 2;
  }
  return "";
}

}  // namespace

bool is_multipart(const http::RequestContext& ctx) {
  // A prefix test, since parameters such as the boundary follow the type.
  return lower(ctx.header("content-type")).rfind("multipart/form-data", 0) == 0;
}

MultipartBody MultipartBody::parse(const http::RequestContext& ctx, std::string_view file_field) {
  if (!is_multipart(ctx)) malformed();
  MultipartBody out;
  boost::json::object fields;
  for (const auto& part : split_parts(ctx.request().body(), boundary_of(ctx))) {
    const auto disposition = part_header(part.headers, "content-disposition");
    if (lower(disposition).rfind("form-data", 0) != 0) malformed();
    auto name = header_parameter(disposition, "name");
    if (!name || name->empty()) malformed();
    if (*name == file_field) {
      if (out.file) refuse(400, "Only one file can be uploaded at a time");
      out.file = FilePart{header_parameter(disposition, "filename").value_or(""), std::string(part.body)};
      continue;
    }
    if (fields.contains(*name)) refuse(400, "Field " + *name + " is given twice");
    if (part.body.size() > kMaxFieldBytes || !is_valid_utf8(part.body)) refuse(400, "Invalid " + *name);
    fields[*name] = std::string(part.body);
  }
  out.fields = JsonBody(std::move(fields), Language::English);
  return out;
}

}  // namespace tavrel::api
