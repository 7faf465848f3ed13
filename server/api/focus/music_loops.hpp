#pragma once
// Background music for focus sessions, synthesised here rather than shipped: one short loop per
// music type, as a WAV file (16-bit mono PCM) that plays seamlessly when repeated.
#include <string>
#include <string_view>

namespace tavrel::api {

inline constexpr std::string_view kMusicTypes[] = {"lofi", "classical", "ambient", "nature", "electronic"};

bool is_music_type(std::string_view type);

// The WAV file of the type's loop, made on first use and kept; empty for an unknown type.
const std::string& music_loop_wav(std::string_view type);

}  // namespace tavrel::api
