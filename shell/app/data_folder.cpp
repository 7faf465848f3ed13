/*
 * Finds or creates the app's data folder and keeps the session secret in it. prepare_data_folder
 * comes first, since the other two functions build on the folder it returns and do not create it.
 * Failures are thrown as std::runtime_error.
 */
#include "app/data_folder.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavrel::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSecretFile = "session-secret";

fs::path home_folder() {
  // An empty HOME counts as unset, and the user database is asked instead.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  throw std::runtime_error("cannot find the home folder (HOME is not set)");
}

std::string random_secret() {
  unsigned char bytes[48];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("cannot generate the session secret");
  // Base64 turns each 3 bytes into 4 characters: 48 bytes give 64, plus the terminating NUL that
  // EVP_EncodeBlock writes.
  unsigned char encoded[65];
  const int length = EVP_EncodeBlock(encoded, bytes, sizeof bytes);
  return std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(length));
}

std::string read_secret(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string secret = text.str();
  while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
  return secret;
}

[[noreturn]] void fail(const std::string& what, const fs::path& path) {
  throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

fs::path prepare_data_folder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const fs::path base = xdg && *xdg == '/' ? fs::path(xdg) : home_folder() / ".local" / "share";
  const fs::path folder = base / "tavrel";
  std::error_code ec;
  // An error here is left to mkdir below, which fails in turn and reports the reason.
  fs::create_directories(base, ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) fail("cannot create the data folder", folder);
  // EEXIST is also what mkdir gives when a plain file has the name, so the type is checked.
  if (!fs::is_directory(folder, ec))
    throw std::runtime_error("the data folder is not a folder: " + folder.string());
  return folder;
}

std::string load_or_create_session_secret(const fs::path& folder) {
  const fs::path file = folder / kSecretFile;
  // The second round is for the case where the first found an empty file and removed it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // O_EXCL: when two instances start at once, one writes and the other reads what it wrote.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      const std::string secret = random_secret();
      // A short write counts as a failure, and the file is then removed so that no cut-off secret
      // is reused on the next start.
      const bool written = ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
      const bool synced = ::fsync(fd) == 0;
      ::close(fd);
      if (!written || !synced) {
        ::unlink(file.c_str());
        fail("cannot write the session secret", file);
      }
      return secret;
    }
    if (errno != EEXIST) fail("cannot create the session secret", file);
    struct stat info {};
    // lstat does not follow links, so a symbolic link is refused as not being a regular file.
    if (::lstat(file.c_str(), &info) != 0) fail("cannot read the session secret", file);
    if (!S_ISREG(info.st_mode))
      throw std::runtime_error("the session secret is not a regular file: " + file.string());
    // Tests the group and other bits: 0644 leaves 0044 and is tightened, 0600 leaves 0 and stays.
    if ((info.st_mode & 0077) != 0 && ::chmod(file.c_str(), 0600) != 0) {
      fail("cannot restrict the session secret", file);
    }
    std::string secret = read_secret(file);
    if (!secret.empty()) return secret;
    ::unlink(file.c_str());  // an empty file left by a crash: make a new secret
  }
  throw std::runtime_error("cannot create the session secret " + file.string());
}

// For the folder /data/tavrel this gives "file:/data/tavrel/tavrel.db".
std::string store_url(const fs::path& folder) {
  return "file:" + (folder / "tavrel.db").string();
}

}  // namespace tavrel::shell
