#pragma once
// The user's data folder of the app: the store, the session secret and the logs live here.
#include <filesystem>
#include <string>

namespace tavrel::shell {

// $XDG_DATA_HOME/tavrel when XDG_DATA_HOME is an absolute path, else ~/.local/share/tavrel. Created
// (mode 0700) when missing; throws std::runtime_error when that fails.
std::filesystem::path prepare_data_folder();

// The session secret kept in the folder: generated once (48 random bytes, Base64) into a file of mode
// 0600 and reused, so sessions survive restarts. A file with looser permissions is tightened.
std::string load_or_create_session_secret(const std::filesystem::path& folder);

// The SQLite store in the folder, as a DATABASE_URL.
std::string store_url(const std::filesystem::path& folder);

}  // namespace tavrel::shell
