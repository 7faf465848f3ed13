/*
 * Remembers whether the app uses the local portal or a school's, and turns a typed school address
 * into an origin. The choice is a small JSON file in the data folder. Loading sends the saved
 * address through parse_school_address again, so typed and stored addresses obey the same rules,
 * and whatever cannot be used gives a default PortalChoice and no error.
 */
#include "app/portal_choice.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <boost/json.hpp>
#include <boost/url/parse.hpp>

namespace tavrel::shell {

namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

constexpr const char* kChoiceFile = "portal.json";

std::string lowercase(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool is_loopback_host(const std::string& host) {
  // Hosts are compared in lower case, and an IPv6 address keeps its brackets in a URL's host.
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

PortalChoice load_portal_choice(const fs::path& folder) {
  std::ifstream in(folder / kChoiceFile, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  boost::system::error_code ec;
  // With an error code passed in, malformed JSON sets `ec` and does not throw.
  const json::value stored = json::parse(text.str(), ec);
  const json::object* object = ec ? nullptr : stored.if_object();
  if (!object) return {};
  const json::value* mode = object->if_contains("mode");
  if (mode && mode->is_string() && mode->get_string() == "local") return {PortalChoice::Mode::local, {}};
  const json::value* address = object->if_contains("school");
  if (mode && mode->is_string() && mode->get_string() == "school" && address && address->is_string()) {
    // Checked again on every start: a hand-edited file cannot lower the https requirement.
    const auto parsed = parse_school_address(address->get_string(), plain_loopback_allowed_for_tests());
    if (!parsed.origin.empty()) return {PortalChoice::Mode::school, parsed.origin};
  }
  return {};
}

// Writes a second file and renames it over the old one, so a crash midway leaves the previous
// choice readable.
void save_portal_choice(const fs::path& folder, const PortalChoice& choice) {
  json::object stored;
  stored["mode"] = choice.mode == PortalChoice::Mode::school ? "school" : "local";
  if (choice.mode == PortalChoice::Mode::school) stored["school"] = choice.school_origin;
  const std::string text = json::serialize(stored) + "\n";
  const fs::path file = folder / kChoiceFile;
  const fs::path temporary = folder / (std::string(kChoiceFile) + ".new");
  // O_TRUNC clears what an interrupted save may have left under the temporary name.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // The data is synced before the rename, so the final name does not come to stand for contents
  // that are not on disk yet.
  written = fd >= 0 && ::fsync(fd) == 0 && written;
  if (fd >= 0) ::close(fd);
  if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    throw std::runtime_error("cannot save the portal choice in " + folder.string());
  }
}

SchoolAddress parse_school_address(std::string_view typed, bool allow_plain_loopback) {
  std::string text(typed);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(0, 1);
  if (text.empty()) return {{}, "Enter your school's address."};
  if (text.find("://") == std::string::npos) text = "https://" + text;
  const auto url = boost::urls::parse_absolute_uri(text);
  if (!url || !url->has_authority() || url->encoded_host().empty()) {
    return {{}, "This is not a web address."};
  }
  if (url->has_userinfo()) return {{}, "The address must not contain a user name or password."};
  const std::string scheme = lowercase(std::string(url->scheme()));
  const std::string host = lowercase(std::string(url->encoded_host()));
  // Plain http passes only when the caller allows it and the host is this machine; both conditions
  // are needed.
  if (scheme != "https" && !(scheme == "http" && allow_plain_loopback && is_loopback_host(host))) {
    return {{}, "The address must start with https://: the school's portal is reached over a secure connection."};
  }
  std::string origin = scheme + "://" + host;
  if (url->has_port()) {
    const auto port = url->port_number();
    if (port == 0) return {{}, "The address has an invalid port."};
    // Leaving out 443 gives one spelling per origin, while ":8443" is kept.
    if (!(scheme == "https" && port == 443)) origin.append(1, ':').append(std::to_string(port));
  }
  return {origin, {}};
}

bool plain_loopback_allowed_for_tests() {
  const char* value = std::getenv("TAVREL_DESKTOP_TEST_ALLOW_HTTP_LOOPBACK");
  // Only the exact value "1" turns this on; unset, empty or "true" leave https required.
  return value && std::string_view(value) == "1";
}

}  // namespace tavrel::shell
