#pragma once
// Where the window's portal comes from: the server built into the program ("only on this computer", the
// default) or the school's own server ("connect to my school"). The choice is kept in the data folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace tavrel::shell {

struct PortalChoice {
  enum class Mode { undecided, local, school };
  Mode mode = Mode::undecided;
  std::string school_origin;  // school mode: "https://portal.school.example" (scheme, host and port only)
};

// Reads the choice from `folder`; none yet, or a file that cannot be understood, is `undecided` (the
// program asks again rather than guess).
PortalChoice load_portal_choice(const std::filesystem::path& folder);

// Keeps the choice in `folder` (written whole or not at all, readable by the user only). Throws
// std::runtime_error when it cannot be written.
void save_portal_choice(const std::filesystem::path& folder, const PortalChoice& choice);

struct SchoolAddress {
  std::string origin;  // set when the address is acceptable
  std::string error;   // otherwise why not, in words for the user
};

// The origin of the school's address as typed ("school.example", "https://school.example/portal/").
// Only https: the school's certificate is checked as a browser checks it. Plain http is accepted for
// the loopback interface alone, and only when `allow_plain_loopback` (a setting for tests).
SchoolAddress parse_school_address(std::string_view typed, bool allow_plain_loopback);

// The test setting TAVREL_DESKTOP_TEST_ALLOW_HTTP_LOOPBACK=1: lets a test connect to a plain-http server
// on 127.0.0.1/localhost. Nothing else relaxes the https requirement.
bool plain_loopback_allowed_for_tests();

}  // namespace tavrel::shell
