#pragma once
// Objects that page code holds by id (images, menus, tray icons), released with resources.close.
#include <any>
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
  template <typename T>
  std::uint64_t add(std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    objects_[next_id_] = std::move(object);
    return next_id_++;
  }
  // Null when there is no such resource (never made, closed, or of another kind).
  template <typename T>
  std::shared_ptr<T> get(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(id);
    if (it == objects_.end()) return nullptr;
    const auto* object = std::any_cast<std::shared_ptr<T>>(&it->second);
    return object ? *object : nullptr;
  }
  std::uint64_t add_image(std::shared_ptr<const Image> image) { return add<const Image>(std::move(image)); }
  std::shared_ptr<const Image> image(std::uint64_t id) const { return get<const Image>(id); }
  bool close(std::uint64_t id) {
    std::any released;  // destroyed after the lock is let go: a tray icon's release touches GTK
    std::lock_guard lock(mutex_);
    auto it = objects_.find(id);
    if (it == objects_.end()) return false;
    released = std::move(it->second);
    objects_.erase(it);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::any> objects_;
  std::uint64_t next_id_ = 1;
};

}  // namespace tavrel::shell
