// Canvas elements: only the kinds of object the canvas draws, within sane sizes, are stored.
#include <gtest/gtest.h>

#include "api_test_helpers.hpp"
#include "api_world.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::object;

namespace {

constexpr const char* kCommunityCanvas = "/api/groups/canvases/default-canvas/elements";

TEST(CanvasElements, OnlyDrawableKindsWithinSizeLimitsAreStored) {
  auto ana = ApiWorld::account("STUDENT", "drawer");
  for (const auto& bad : std::vector<object>{{{"type", "script"}},
                                             {{"type", "image"}},
                                             {{"type", "rectangle"}, {"width", 10001}},
                                             {{"type", "circle"}, {"height", -5}},
                                             {{"type", "text"}, {"positionX", 1e7}},
                                             {{"type", "path"}, {"positionY", "far"}}}) {
    EXPECT_EQ(status_of(ana.http().post_json(kCommunityCanvas, bad)), 400u) << serialize(bad);
  }
  for (const char* type : {"text", "rectangle", "circle", "path"}) {
    auto res =
        ana.http().post_json(kCommunityCanvas, object{{"type", type}, {"positionX", 600}, {"width", 250.5}});
    ASSERT_EQ(status_of(res), 201u) << type;
    EXPECT_EQ(body_of(res).at("type"), type);
    EXPECT_EQ(body_of(res).at("width").to_number<double>(), 250.5);
  }
}

}  // namespace
