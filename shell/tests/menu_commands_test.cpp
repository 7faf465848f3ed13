// Menus built by page code: items, nesting, states, and what reaches the window.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "bridge/menu_model.hpp"

namespace {

using namespace tavrel::shell;
namespace json = boost::json;

struct FakeHost : MenuHost {
  void popup(std::uint64_t menu, std::optional<std::pair<double, double>> at) override {
    popups.emplace_back(menu, at);
  }
  void set_window_menu(std::uint64_t menu) override { window_menu = menu; }
  void menus_changed() override { ++changes; }
  std::vector<std::pair<std::uint64_t, std::optional<std::pair<double, double>>>> popups;
  std::uint64_t window_menu = 0;
  int changes = 0;
};

class MenuCommands : public ::testing::Test {
 protected:
  MenuCommands() : registry_(PermissionSet::granted_to_main()) {
    register_menu_commands(registry_, resources_, host_);
  }

  CommandOutcome call(const std::string& command, const char* args) {
    return registry_.dispatch(
        {"main", true}, json::object{{"family", "menu"}, {"command", command}, {"args", json::parse(args)}});
  }
  json::value ok(const std::string& command, const std::string& args) {
    auto outcome = call(command, args.c_str());
    EXPECT_TRUE(outcome.ok) << command << ": " << outcome.error;
    return outcome.value;
  }
  std::string fails(const std::string& command, const std::string& args) {
    auto outcome = call(command, args.c_str());
    EXPECT_FALSE(outcome.ok) << command;
    return outcome.error;
  }
  std::string rid(const json::value& described) { return std::to_string(described.at("rid").as_uint64()); }

  FakeHost host_;
  ResourceTable resources_;
  CommandRegistry registry_;
};

TEST_F(MenuCommands, BuildsNestedMenusAndFindsItemsById) {
  const auto save =
      ok("new", R"({"kind":"MenuItem","options":{"id":"save","text":"Save","accelerator":"CmdOrCtrl+S"}})");
  const auto wrap = ok("new", R"({"kind":"Check","options":{"id":"wrap","text":"Wrap","checked":true}})");
  const auto file = ok("new", R"({"kind":"Submenu","options":{"text":"File","items":[)" + rid(save) + "]}}");
  const auto menu = ok("new", R"({"kind":"Menu","options":{"items":[)" + rid(file) + "]}}");
  ok("append", R"({"rid":)" + rid(file) + R"(,"items":[)" + rid(wrap) + "]}");

  EXPECT_EQ(ok("items", R"({"rid":)" + rid(file) + "}"), json::array({save, wrap}));
  EXPECT_EQ(ok("get", R"({"rid":)" + rid(menu) + R"(,"id":"wrap"})"), wrap);
  EXPECT_TRUE(ok("get", R"({"rid":)" + rid(menu) + R"(,"id":"absent"})").is_null());
  EXPECT_EQ(ok("text", R"({"rid":)" + rid(save) + "}"), "Save");
  EXPECT_EQ(ok("is_checked", R"({"rid":)" + rid(wrap) + "}"), true);

  ok("set_enabled", R"({"rid":)" + rid(save) + R"(,"enabled":false})");
  EXPECT_EQ(ok("is_enabled", R"({"rid":)" + rid(save) + "}"), false);
  EXPECT_EQ(ok("remove_at", R"({"rid":)" + rid(file) + R"(,"position":0})"), save);
  EXPECT_TRUE(ok("remove_at", R"({"rid":)" + rid(file) + R"(,"position":5})").is_null());
  EXPECT_EQ(ok("remove", R"({"rid":)" + rid(file) + R"(,"item":)" + rid(wrap) + "}"), true);
  EXPECT_EQ(ok("items", R"({"rid":)" + rid(file) + "}"), json::array());
  EXPECT_GE(host_.changes, 3);

  ok("set_as_window_menu", R"({"rid":)" + rid(menu) + "}");
  EXPECT_EQ(host_.window_menu, menu.at("rid").as_uint64());
  ok("popup", R"({"rid":)" + rid(menu) + R"(,"at":{"x":10,"y":20}})");
  ASSERT_EQ(host_.popups.size(), 1u);
  EXPECT_EQ(host_.popups[0].second, (std::pair{10.0, 20.0}));
}

TEST_F(MenuCommands, RefusesWhatCannotBe) {
  const auto item = ok("new", R"({"kind":"MenuItem","options":{"text":"Item"}})");
  const auto sub = ok("new", R"({"kind":"Submenu","options":{"text":"Sub"}})");
  const auto menu = ok("new", R"({"kind":"Menu"})");
  EXPECT_EQ(fails("new", R"({"kind":"Slider"})"), "unknown menu item kind: Slider");
  EXPECT_EQ(fails("new", R"({"kind":"Predefined","options":{"item":"Services"}})"),
            "predefined item Services is unsupported on this platform");
  EXPECT_EQ(fails("append", R"({"rid":)" + rid(item) + R"(,"items":[]})"),
            "only menus and submenus hold items");
  EXPECT_EQ(fails("append", R"({"rid":)" + rid(sub) + R"(,"items":[)" + rid(menu) + "]}"),
            "a menu cannot be an item; use a submenu");
  EXPECT_EQ(fails("append", R"({"rid":)" + rid(sub) + R"(,"items":[)" + rid(sub) + "]}"),
            "a submenu cannot hold itself");
  EXPECT_EQ(fails("is_checked", R"({"rid":)" + rid(item) + "}"), "only check items are checked");
  EXPECT_EQ(fails("text", R"({"rid":999})"), "no menu item with this id");
  EXPECT_EQ(fails("set_as_window_menu", R"({"rid":)" + rid(sub) + "}"),
            "only a menu can be the window's menu");
  EXPECT_EQ(fails("set_as_help_menu", R"({"rid":)" + rid(menu) + "}"),
            "command menu.set_as_help_menu is unsupported on this platform");
}

TEST_F(MenuCommands, DefaultMenuHoldsEditAndWindowSubmenus) {
  const auto menu = ok("create_default", "{}");
  const auto items = ok("items", R"({"rid":)" + rid(menu) + "}").as_array();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(ok("text", R"({"rid":)" + rid(items[0]) + "}"), "Edit");
  EXPECT_EQ(ok("items", R"({"rid":)" + rid(items[0]) + "}").as_array().size(), 7u);
}

}  // namespace
