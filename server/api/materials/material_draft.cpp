/*
 * Turns a request into a draft and stores it as a material, together with its file when one was
 * uploaded. JSON and multipart bodies go through the same field reader, so both follow the same
 * rules. With a file, save_material judges the content, writes the bytes to the file store and
 * then inserts the material and file rows in one transaction. The disk takes no part in that
 * transaction, so the written file is removed by hand when it fails.
 */
#include "api/materials/material_draft.hpp"

#include <cctype>

#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"
#include "api/courses/course_fields.hpp"
#include "api/uploads/file_kind.hpp"
#include "api/uploads/file_store.hpp"
#include "core/upload_settings.hpp"
#include "model/teaching.hpp"

namespace tavrel::api {

namespace {

constexpr std::size_t kMaxFileNameLength = 255;

// The uploaded name kept for downloads: its last path segment, without control characters.
std::string clean_file_name(const std::string& name) {
  // Both separators count, so "C:\docs\a.pdf" and "docs/a.pdf" both give "a.pdf".
  auto slash = name.find_last_of("/\\");
  const std::string base = without_display_controls(slash == std::string::npos ? name : name.substr(slash + 1));
  std::string out;
  // Read as unsigned so that bytes from 0x80 up pass the test and UTF-8 letters survive.
  for (unsigned char c : base)
    if (c >= 0x20 && c != 0x7f && c != '"') out += static_cast<char>(c);
  // A name that cannot be kept does not fail the upload, and one that is too long is replaced, not
  // cut.
  if (out.empty() || !is_valid_utf8(out) || utf8_length(out) > kMaxFileNameLength) return "file";
  return out;
}

// Adds up the sizes recorded in the owner's file rows. For a quota decision, call it in the
// transaction that holds the uploader's row lock, or a parallel upload can be missed.
std::int64_t stored_bytes(model::Repositories& store, const std::string& owner) {
  std::int64_t total = 0;
  for (const auto& file : model::storedFiles(store.database()).find_many(model::eq(&model::StoredFile::ownerId, owner)))
    total += file.sizeBytes;
  return total;
}

}  // namespace

MaterialDraft read_material_draft(const http::RequestContext& ctx) {
  const bool form = is_multipart(ctx);
  MultipartBody multipart;
  if (form) multipart = MultipartBody::parse(ctx, "file");
  const JsonBody body = form ? std::move(multipart.fields) : JsonBody::parse(ctx);
  MaterialDraft draft = read_material_fields(body);
  draft.topicId = body.id("topicId");
  if (form) draft.file = std::move(multipart.file);
  // A form may come without a file, but a file that is sent must have content.
  if (draft.file && draft.file->content.empty()) refuse(400, "The uploaded file is empty");
  return draft;
}

// The file stays in the draft, where save_material still needs it; the moved fields must not be
// read from the draft afterwards.
void take_draft_fields(MaterialDraft& draft, model::Material& material) {
  material.title = std::move(draft.title);
  material.type = std::move(draft.type);
  material.content = std::move(draft.content);
  material.url = std::move(draft.url);
  material.courseId = std::move(draft.courseId);
  material.topicId = std::move(draft.topicId);
}

model::Material save_material(Services& services, MaterialDraft draft, model::Material material,
                              const std::string& uploader) {
  take_draft_fields(draft, material);
  if (!draft.file) return services.store.material().create(material);

  const auto kind = sniff_file_kind(draft.file->content);
  if (!kind) refuse(415, "Unsupported file type: only PDF, images, video and text files can be uploaded");
  const auto size = static_cast<std::int64_t>(draft.file->content.size());
  if (size > static_cast<std::int64_t>(UploadSettings::current().max_bytes)) refuse(413, "The file is too large");

  model::StoredFile file;
  file.id = model::new_id();
  file.ownerId = uploader;
  file.mediaType = kind->media_type;
  file.fileName = clean_file_name(draft.file->file_name);
  file.sizeBytes = static_cast<int>(size);
  // Both ids are made before anything is stored because the records point at each other: the url
  // holds the file's id, and the file row holds the material's.
  material.id = model::new_id();
  material.type = kind->material_type;  // what the content is, whatever the form claimed
  material.url = "/api/uploads/" + file.id;
  file.materialId = material.id;

  const FileStore files(UploadSettings::current().folder);
  // Written before the transaction, so no lock is held during the disk write and no committed row
  // names a file that is not there yet.
  file.storageName = files.write(draft.file->content, kind->extension);
  try {
    // The quota read decides the write: one uploader's parallel uploads queue on their account row
    // (on SQLite the transaction holds the write lock from its start).
    services.store.transaction(
        [&](model::Repositories& tx) {
          tx.user().find_for_update(uploader);
          // The new file has no row yet, so its size is added to the sum. Landing exactly on the
          // quota is allowed: with a quota of 100 and 90 stored, 10 more pass and 11 are refused.
          if (stored_bytes(tx, uploader) + size > static_cast<std::int64_t>(UploadSettings::current().quota_bytes))
            refuse(413, "Upload quota exceeded");
          material = tx.material().create(material);
          model::storedFiles(tx.database()).create(file);
        },
        model::TransactionMode::Locking);
  } catch (...) {
    // Reached by the quota refusal as well as by database errors; the exception then goes on
    // unchanged, so the client still gets the 413.
    files.remove(file.storageName);
    throw;
  }
  return material;
}

}  // namespace tavrel::api
