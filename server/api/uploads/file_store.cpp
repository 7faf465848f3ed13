/*
 * Stores each upload by writing it to a hidden partial file and renaming that to a fresh name,
 * which the caller keeps for later reads and removal. Reading and removing check the name first,
 * so a path cannot be passed in. The class holds no state but the folder, and the files themselves
 * are what processes share.
 */
#include "api/uploads/file_store.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "model/ids.hpp"

namespace tavrel::api {

namespace {

// Names this store makes: letters, digits and one dot for the extension; nothing that leaves the folder.
bool is_stored_name(const std::string& name) {
  // Refusing a leading dot also keeps the ".<name>.part" files of unfinished writes out of reach
  // of read and remove.
  if (name.empty() || name.size() > 80 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
    if (!ok) return false;
  }
  return name.find("..") == std::string::npos;
}

}  // namespace

std::string FileStore::write(std::string_view content, const std::string& extension) const {
  std::error_code ec;
  // The error is not checked here: if the folder is missing, opening the partial file fails and
  // the write throws below.
  std::filesystem::create_directories(folder_, ec);
  const std::string name = model::new_id() + extension;
  // The partial file lies in the same folder so that the rename stays within one file system and
  // needs no copying.
  const auto partial = folder_ / ("." + name + ".part");
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so a full disk may only show now; the stream has to be tested
    // after this, not before.
    out.close();
    if (!out) {
      std::filesystem::remove(partial, ec);
      throw std::runtime_error("the uploaded file could not be written");
    }
  }
  std::filesystem::rename(partial, folder_ / name, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    throw std::runtime_error("the uploaded file could not be stored");
  }
  return name;
}

std::optional<std::string> FileStore::read(const std::string& name) const {
  if (!is_stored_name(name)) return std::nullopt;
  std::ifstream in(folder_ / name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

void FileStore::remove(const std::string& name) const {
  // A refused name, a missing file and a failed deletion all pass silently, so the caller can't
  // tell them apart.
  if (!is_stored_name(name)) return;
  std::error_code ec;
  std::filesystem::remove(folder_ / name, ec);
}

}  // namespace tavrel::api
