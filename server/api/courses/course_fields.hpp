#pragma once
// Sizes of the texts that make up courses, materials and forum posts.
#include <cstddef>

namespace tavrel::api {

inline constexpr std::size_t kMaxTitleLength = 200;
inline constexpr std::size_t kMaxDescriptionLength = 10000;
inline constexpr std::size_t kMaxMaterialContentLength = 200000;
inline constexpr std::size_t kMaxForumContentLength = 20000;

}  // namespace tavrel::api
