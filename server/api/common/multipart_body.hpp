#pragma once
// Reads a multipart/form-data request body (a form with an uploaded file). Text parts become the
// fields of a JsonBody, so they follow the same "missing" rule and limits as JSON bodies; one file
// part may come along. Anything malformed is refused with 400.
//
//   if (is_multipart(ctx)) {
//     auto form = MultipartBody::parse(ctx, "file");
//     auto title = form.fields.required_text("title", 200, "Title is required");
//     if (form.file) store(form.file->content);
//   }
#include <optional>
#include <string>
#include <string_view>

#include "api/common/json_body.hpp"
#include "core/request_context.hpp"

namespace tavrel::api {

struct FilePart {
  std::string file_name;  // as the client named it; never used as a path
  std::string content;
};

struct MultipartBody {
  JsonBody fields{boost::json::object{}, Language::English};
  std::optional<FilePart> file;

  // Parses the body; the part named `file_field` (with or without a file name) is the file, every
  // other part a text field. Refuses with 400 when the body is not a well-formed form, a text field is
  // repeated or too long, or a second file comes.
  static MultipartBody parse(const http::RequestContext& ctx, std::string_view file_field);
};

// True when the request's content type is multipart/form-data.
bool is_multipart(const http::RequestContext& ctx);

}  // namespace tavrel::api
