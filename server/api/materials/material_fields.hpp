#pragma once
// A material as a request names it: the named fields of one material, and of a batch of them (the bulk
// import). Nothing here touches the store: the fields are read and checked, not yet any right.
#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "api/common/json_body.hpp"
#include "api/common/multipart_body.hpp"

namespace tavrel::api {

class Refusal;

// The material types the forms offer.
bool is_material_type(const std::string& type);
// An http(s) address without spaces or control characters.
bool is_web_address(const std::string& url);

struct MaterialDraft {
  std::string title;
  std::string type = "text";
  std::string content;
  std::optional<std::string> url;       // http or https only
  std::optional<std::string> courseId;  // a row id, not yet checked against any right
  std::optional<std::string> topicId;   // the curriculum unit it is made for, not yet checked either
  std::optional<FilePart> file;
};

// The named fields of one material (title, type, content, url, courseId); nothing else in `body` is read.
// Refuses with 400: no title, an unknown type, a URL that is not http(s).
MaterialDraft read_material_fields(const JsonBody& body);

// The most materials one import takes.
inline constexpr std::size_t kMaxBulkItems = 500;

// An import's body: a JSON array of 1 to kMaxBulkItems materials, each read by its named fields. Refuses
// with 400 (413 beyond the limit); a refusal of one item names it, counted from 1 ("Item 3: ...").
std::vector<MaterialDraft> read_material_batch(const boost::json::value* body);

// Words `refusal` as one of item `index` (from 0) of a batch and throws it.
[[noreturn]] void refuse_batch_item(std::size_t index, const Refusal& refusal);

}  // namespace tavrel::api
