/*
 * Lists the process's open descriptors from /proc/self/fd and sets the close-on-exec flag on those
 * above 2.
 */
#include "app/close_on_exec.hpp"

#include <dirent.h>
#include <fcntl.h>

#include <cstdlib>
#include <vector>

namespace tavrel::shell {

void mark_descriptors_close_on_exec() {
  DIR* dir = ::opendir("/proc/self/fd");
  // Without /proc the function returns quietly and no flags change.
  if (!dir) return;
  std::vector<int> descriptors;
  while (const dirent* entry = ::readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    // Skips "." and "..", which are not numbers, and the descriptor of this listing, which is
    // closed before the flags are set.
    if (end != entry->d_name && *end == '\0' && fd > 2 && fd != ::dirfd(dir))
      descriptors.push_back(static_cast<int>(fd));
  }
  ::closedir(dir);
  for (int fd : descriptors) {
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace tavrel::shell
