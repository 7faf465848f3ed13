#pragma once
// A new material as a request describes it, in a JSON body or a multipart form with a file, and the
// one way such a material is stored (with its file, when there is one).
#include <optional>
#include <string>

#include "api/common/json_body.hpp"
#include "api/common/multipart_body.hpp"
#include "api/services.hpp"
#include "auth/session.hpp"
#include "model/entities.hpp"

namespace tavrel::api {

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

// Reads the draft (the named fields and `topicId`) from a JSON body or, for a multipart form, its
// fields and its part "file".
MaterialDraft read_material_draft(const http::RequestContext& ctx);

// Moves the draft's fields (all but the file) into `material`.
void take_draft_fields(MaterialDraft& draft, model::Material& material);

// Stores `material` (title, type, content, url and courseId taken from the draft, the rest as given)
// and, with a file, the file under a server-made name: its kind is judged from its content (415 for
// anything but PDF, images, video and text), it is counted against `uploader`'s quota (413 when that
// would be passed), and the material's url becomes the address it is served from.
model::Material save_material(Services& services, MaterialDraft draft, model::Material material,
                              const std::string& uploader);

}  // namespace tavrel::api
