// The permission set granted to window "main" and the checks every call passes.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "bridge/command_registry.hpp"

namespace {

using namespace tavrel::shell;
namespace json = boost::json;

TEST(PermissionSet, GrantsTheEightyEightCommandsOfNineFamilies) {
  const auto& set = PermissionSet::granted_to_main();
  EXPECT_EQ(set.size(), 88u);
  for (auto [family, name] : {std::pair{"window", "inner_size"},
                              {"app", "version"},
                              {"event", "emit_to"},
                              {"path", "resolve_directory"},
                              {"menu", "set_as_windows_menu"},
                              {"tray", "set_visible"},
                              {"resources", "close"},
                              {"image", "rgba"},
                              {"webview", "internal_toggle_devtools"}}) {
    EXPECT_TRUE(set.grants(family, name)) << family << "." << name;
  }
  for (auto [family, name] : {std::pair{"window", "set_size"},
                              {"window", "close"},
                              {"window", "set_title"},
                              {"webview", "create_webview"},
                              {"app", "set_app_theme"},
                              {"core", "check_ai_availability"},
                              {"", "check_ai_availability"},
                              {"log", "log"},
                              {"fs", "read_file"},
                              {"shell", "open"}}) {
    EXPECT_FALSE(set.grants(family, name)) << family << "." << name;
  }
}

TEST(PermissionSet, OnlyWindowMainWithLocalContent) {
  using V = PermissionSet::Verdict;
  const auto& set = PermissionSet::granted_to_main();
  EXPECT_EQ(set.check("main", true, "window", "inner_size"), V::allowed);
  EXPECT_EQ(set.check("main", true, "window", "set_size"), V::not_granted);
  EXPECT_EQ(set.check("main", false, "window", "inner_size"), V::remote_content);
  for (const char* label : {"settings", "Main", "main2", ""}) {
    EXPECT_EQ(set.check(label, true, "app", "version"), V::wrong_window) << label;
  }
}

TEST(PermissionSet, LocalContentIsTheServersOriginOnly) {
  const char* origin = "http://127.0.0.1:3000";
  for (const char* url : {"http://127.0.0.1:3000", "http://127.0.0.1:3000/",
                          "http://127.0.0.1:3000/landing?x=1", "http://127.0.0.1:3000#top"}) {
    EXPECT_TRUE(is_same_origin(url, origin)) << url;
  }
  for (const char* url : {"http://127.0.0.1:30001/", "http://127.0.0.1:3000.evil.example/",
                          "https://127.0.0.1:3000/", "http://127.0.0.1:3000@evil.example/",
                          "http://evil.example/http://127.0.0.1:3000/", "about:blank", ""}) {
    EXPECT_FALSE(is_same_origin(url, origin)) << url;
  }
}

TEST(CommandRegistry, RefusesAnsweresAndReportsUnsupportedCommands) {
  CommandRegistry registry(PermissionSet::granted_to_main());
  registry.add("window", "inner_size", [](const Caller&, const json::object&) {
    return json::value(json::object{{"width", 800}, {"height", 600}});
  });
  registry.add("window", "set_size",
               [](const Caller&, const json::object&) { return json::value("resized"); });
  const Caller main{"main", true};

  auto call = [&](const Caller& caller, const char* text) {
    return registry.dispatch(caller, json::parse(text));
  };
  auto answered = call(main, R"({"family":"window","command":"inner_size"})");
  ASSERT_TRUE(answered.ok) << answered.error;
  EXPECT_EQ(answered.value, json::parse(R"({"width":800,"height":600})"));

  struct Refusal {
    Caller caller;
    const char* call;
    const char* error;
  };
  for (const auto& r : std::vector<Refusal>{
           {main, R"({"family":"window","command":"set_size","args":{"width":1}})",
            "command window.set_size is not allowed"},
           {main, R"({"family":"core","command":"check_ai_availability"})",
            "command core.check_ai_availability is not allowed"},
           {{"other", true},
            R"({"family":"window","command":"inner_size"})",
            "command window.inner_size is not allowed: commands are only accepted from window \"main\""},
           {{"main", false},
            R"({"family":"window","command":"inner_size"})",
            "command window.inner_size is not allowed: commands are only accepted from the app's own pages"},
           {main, R"({"family":"menu","command":"popup"})",
            "command menu.popup is unsupported on this platform"},
           {main, R"({"family":"window"})", "malformed command call: expected {family, command, args}"},
           {main, R"([1,2])", "malformed command call: expected {family, command, args}"},
           {main, R"({"family":"window","command":"inner_size","args":[1]})", "args must be an object"},
       }) {
    auto outcome = call(r.caller, r.call);
    EXPECT_FALSE(outcome.ok) << r.call;
    EXPECT_EQ(outcome.error, r.error);
  }
}

}  // namespace
