// Canvas elements: only the kinds of object the canvas draws, within sane sizes, are stored; a save of
// what changed keeps freehand paths, resized sizes and the stacking order.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api_test_helpers.hpp"
#include "api_world.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::object;

namespace {

// Exercises the canvas element endpoint over HTTP: a POST stores one object or refuses it, a PATCH
// applies a batch of saves and removals, and a GET lists what is stored. Both tests write to the
// same community canvas, so a listing may hold objects from elsewhere. The second test therefore
// gives its objects a prefix of its own, filters the listing with objects_with_prefix and reduces
// it to ids with object_ids, which lets one vector comparison check both membership and stacking
// order. Its stages build on each other: a first save, another user's change, then refused saves
// that must leave that state alone.
constexpr const char* kCommunityCanvas = "/api/groups/canvases/default-canvas/elements";

TEST(CanvasElements, OnlyDrawableKindsWithinSizeLimitsAreStored) {
  auto ana = ApiWorld::account("STUDENT", "drawer");
  // The first two bodies fail on the type alone. The others use a drawable type, so the bad size
  // or position is the only reason left for the 400.
  for (const auto& bad : std::vector<object>{{{"type", "script"}},
                                             {{"type", "image"}},
                                             {{"type", "rectangle"}, {"width", 10001}},
                                             {{"type", "circle"}, {"height", -5}},
                                             {{"type", "text"}, {"positionX", 1e7}},
                                             {{"type", "path"}, {"positionY", "far"}}}) {
    EXPECT_EQ(status_of(ana.http().post_json(kCommunityCanvas, bad)), 400u) << serialize(bad);
  }
  // The fractional width of 250.5 would show up at once if sizes were rounded to whole numbers.
  for (const char* type : {"text", "rectangle", "circle", "path"}) {
    auto res =
        ana.http().post_json(kCommunityCanvas, object{{"type", type}, {"positionX", 600}, {"width", 250.5}});
    ASSERT_EQ(status_of(res), 201u) << type;
    EXPECT_EQ(body_of(res).at("type"), type);
    EXPECT_EQ(body_of(res).at("width").to_number<double>(), 250.5);
  }
}

// The caller's objects on the community canvas, in the order the canvas lists them.
std::vector<object> objects_with_prefix(Account& who, const std::string& prefix) {
  std::vector<object> out;
  auto res = who.http().get(kCommunityCanvas);
  // ASSERT_EQ works only in functions returning void, so a wrong status is recorded here and the
  // helper carries on.
  EXPECT_EQ(status_of(res), 200u);
  // Kept in a local because the loop refers into it; push_back copies the matching objects, so the
  // result does not depend on it.
  const auto listed = body_of(res);
  for (const auto& element : listed.as_array()) {
    const auto& e = element.as_object();
    // The type check has to come first, since get_string does not check the kind itself. An
    // element may have an objectId that is not a string, and it is skipped.
    if (e.at("objectId").is_string() && e.at("objectId").get_string().starts_with(prefix)) out.push_back(e);
  }
  return out;
}

// Keeps the order of its input. The unchecked get_string relies on objects_with_prefix having let
// through string ids only.
std::vector<std::string> object_ids(const std::vector<object>& elements) {
  std::vector<std::string> ids;
  for (const auto& e : elements) ids.emplace_back(e.at("objectId").get_string());
  return ids;
}

TEST(CanvasElements, SavedChangesKeepPathsSizesAndStackingOrder) {
  auto ana = ApiWorld::account("STUDENT", "sketcher");
  auto bor = ApiWorld::account("STUDENT", "sketcher");
  // The clock's tick count gives this run its own id prefix, so objects left on the shared canvas
  // by other runs are filtered out.
  const std::string run = "o" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  const boost::json::array stroke{boost::json::array{"M", 10, 20}, boost::json::array{"Q", 15.5, 25, 30, 40},
                                  boost::json::array{"L", 60, 70}};
  auto patch = [&](Account& who, const object& body) {
    return who.http().post_json(kCommunityCanvas, body, http::Verb::patch);
  };
  // The order in this batch, path, rect, text, is the stacking order expected back.
  ASSERT_EQ(status_of(patch(ana, {{"save", boost::json::array{
                                               object{{"objectId", run + "-path"}, {"type", "path"},
                                                      {"positionX", 35}, {"positionY", 45},
                                                      {"width", 50}, {"height", 50}, {"path", stroke}},
                                               object{{"objectId", run + "-rect"}, {"type", "rectangle"},
                                                      {"positionX", 300}, {"positionY", 200},
                                                      {"width", 100}, {"height", 100}},
                                               object{{"objectId", run + "-text"}, {"type", "text"},
                                                      {"text", "Hello"}, {"width", 200}, {"height", 23}},
                                           }}})),
            200u);
  auto stored = objects_with_prefix(ana, run);
  // Comparing whole vectors checks count and order together, and stopping here on a mismatch
  // protects the indexed reads that follow.
  ASSERT_EQ(object_ids(stored), (std::vector<std::string>{run + "-path", run + "-rect", run + "-text"}));
  // The path is sent as an array but listed as a string of JSON. Parsing it compares the strokes
  // themselves, not their spacing.
  EXPECT_EQ(boost::json::parse(stored[0].at("pathData").as_string()), stroke);
  // The object is sent with its words under "text" and listed with them under "content".
  EXPECT_EQ(stored[2].at("content"), "Hello");

  // Another user enlarges the rectangle and removes the text: the rectangle keeps its place and creator.
  ASSERT_EQ(status_of(patch(bor, {{"save", boost::json::array{object{{"objectId", run + "-rect"},
                                                                     {"type", "rectangle"},
                                                                     {"positionX", 320},
                                                                     {"positionY", 210},
                                                                     {"width", 240.5},
                                                                     {"height", 130}}}},
                                  {"remove", boost::json::array{run + "-text"}}})),
            200u);
  stored = objects_with_prefix(ana, run);
  ASSERT_EQ(object_ids(stored), (std::vector<std::string>{run + "-path", run + "-rect"}));
  EXPECT_EQ(stored[1].at("width").to_number<double>(), 240.5);
  // to_number<double> accepts any numeric kind, so 320 and 320.0 in the answer both pass.
  EXPECT_EQ(stored[1].at("positionX").to_number<double>(), 320);
  EXPECT_EQ(std::string(stored[1].at("creatorId").as_string()), ana.id);

  // A refused save changes nothing, not even its well-formed part.
  for (const auto& bad : std::vector<object>{
           {{"save", boost::json::array{object{{"type", "rectangle"}}}}},  // no object id
           {{"save", boost::json::array{object{{"objectId", run + "-x"}, {"type", "path"},
                                               {"path", boost::json::array{boost::json::array{"rm", 1}}}}}}},
           {{"save", boost::json::array{object{{"objectId", run + "-x"}, {"type", "path"},
                                               {"path", boost::json::array{boost::json::array{"L", "1"}}}}}}},
           {{"save", boost::json::array{object{{"objectId", run + "-x"}, {"type", "image"}}}}},
           {{"remove", boost::json::array{run + "-rect", 7}}},
       }) {
    EXPECT_EQ(status_of(patch(ana, bad)), 400u) << serialize(bad);
  }
  // The last refused batch names the rectangle before the invalid 7, so finding "-rect" still
  // listed shows that the valid removal was not applied on its own. No "-x" object may appear
  // either.
  EXPECT_EQ(object_ids(objects_with_prefix(ana, run)), (std::vector<std::string>{run + "-path", run + "-rect"}));
}

}  // namespace
