#pragma once
// The upload folder: files kept under names the server makes (a fresh id and the extension of their
// judged kind), never under a name a client sent, and outside the web root. Several server
// processes may share the folder; a file appears under its final name only once it is complete.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::api {

class FileStore {
 public:
  explicit FileStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Writes the content under a new name and returns that name. Throws std::runtime_error on failure.
  std::string write(std::string_view content, const std::string& extension) const;
  // The content of a stored file; nullopt when it is gone or the name is not one this store makes.
  std::optional<std::string> read(const std::string& name) const;
  void remove(const std::string& name) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace tavrel::api
