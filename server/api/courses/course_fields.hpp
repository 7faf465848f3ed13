#pragma once
// Sizes of the texts that make up courses, materials, forum posts, tests and study groups.
#include <cstddef>

namespace tavrel::api {

inline constexpr std::size_t kMaxTitleLength = 200;
inline constexpr std::size_t kMaxDescriptionLength = 10000;
inline constexpr std::size_t kMaxMaterialContentLength = 200000;
inline constexpr std::size_t kMaxForumContentLength = 20000;
inline constexpr std::size_t kMaxSubjectLength = 200;
inline constexpr std::size_t kMaxGroupDescriptionLength = 5000;

}  // namespace tavrel::api
