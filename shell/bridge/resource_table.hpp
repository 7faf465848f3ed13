#pragma once
// Objects that page code holds by id (images), released with resources.close.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tavrel::shell {

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string rgba;  // width * height * 4 bytes
};

class ResourceTable {
 public:
  std::uint64_t add(std::shared_ptr<const Image> image) {
    std::lock_guard lock(mutex_);
    images_[next_id_] = std::move(image);
    return next_id_++;
  }
  // Null when there is no such resource (never made, or closed).
  std::shared_ptr<const Image> image(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    auto it = images_.find(id);
    return it == images_.end() ? nullptr : it->second;
  }
  bool close(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    return images_.erase(id) > 0;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<const Image>> images_;
  std::uint64_t next_id_ = 1;
};

}  // namespace tavrel::shell
