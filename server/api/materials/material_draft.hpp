#pragma once
// A new material as a request describes it, in a JSON body or a multipart form with a file, and the
// one way such a material is stored (with its file, when there is one).
#include <optional>
#include <string>

#include "api/materials/material_fields.hpp"
#include "api/services.hpp"
#include "auth/session.hpp"
#include "model/entities.hpp"

namespace tavrel::api {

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
