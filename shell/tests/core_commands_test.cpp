// The window-less command families as page code reaches them through the registry.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "bridge/core_commands.hpp"

namespace {

using namespace tavrel::shell;
namespace json = boost::json;

class CoreCommands : public ::testing::Test {
 protected:
  CoreCommands()
      : config_(fixed_config()),
        facts_{config_, "2.50.6", "/home/user/.local/share/tavrel"},
        events_([this](const std::string& label, const json::value& message) {
          delivered_.emplace_back(label, json::serialize(message));
        }),
        registry_(PermissionSet::granted_to_main()) {
    register_app_commands(registry_, facts_, events_);
    register_event_commands(registry_, events_);
    register_path_commands(registry_, facts_);
    register_image_commands(registry_, resources_);
  }

  json::value ok(const std::string& family, const std::string& command, json::object args = {}) {
    auto outcome = registry_.dispatch({"main", true},
                                      json::object{{"family", family}, {"command", command}, {"args", args}});
    EXPECT_TRUE(outcome.ok) << family << "." << command << ": " << outcome.error;
    return outcome.value;
  }
  std::string fails(const std::string& family, const std::string& command, json::object args = {}) {
    auto outcome = registry_.dispatch({"main", true},
                                      json::object{{"family", family}, {"command", command}, {"args", args}});
    EXPECT_FALSE(outcome.ok) << family << "." << command;
    return outcome.error;
  }

  ShellConfig config_;
  AppFacts facts_;
  std::vector<std::pair<std::string, std::string>> delivered_;
  EventBus events_;
  ResourceTable resources_;
  CommandRegistry registry_;
};

TEST_F(CoreCommands, AppFacts) {
  EXPECT_EQ(ok("app", "name"), "tavrel");
  EXPECT_EQ(ok("app", "version"), "0.1.0");
  EXPECT_EQ(ok("app", "identifier"), "app.tavrel.desktop");
  EXPECT_EQ(ok("app", "framework_version"), "2.50.6");
  EXPECT_TRUE(ok("app", "bundle_type").is_null());
}

TEST_F(CoreCommands, PathHelpers) {
  struct Case {
    const char* command;
    const char* args;
    const char* result;
  };
  for (const auto& c : std::vector<Case>{
           {"basename", R"({"path":"/a/b/report.pdf"})", R"("report.pdf")"},
           {"basename", R"({"path":"/a/b/report.pdf","ext":".pdf"})", R"("report")"},
           {"basename", R"({"path":"/a/b/"})", R"("b")"},
           {"dirname", R"({"path":"/a/b/c.txt"})", R"("/a/b")"},
           {"dirname", R"({"path":"c.txt"})", R"(".")"},
           {"dirname", R"({"path":"/c.txt"})", R"("/")"},
           {"extname", R"({"path":"/a/archive.tar.gz"})", R"("gz")"},
           {"is_absolute", R"({"path":"/a"})", "true"},
           {"is_absolute", R"({"path":"a/b"})", "false"},
           {"normalize", R"({"path":"/a/./b/../c/"})", R"("/a/c")"},
           {"normalize", R"({"path":""})", R"(".")"},
           {"join", R"({"paths":["/a","b/../c","/d"]})", R"("/a/c/d")"},
           {"join", R"({"paths":["a","b"]})", R"("a/b")"},
           {"resolve", R"({"paths":["/x","y","/z","w"]})", R"("/z/w")"},
           {"resolve_directory", R"({"directory":"AppData","path":"db/../logs"})",
            R"("/home/user/.local/share/tavrel/logs")"},
           {"resolve_directory", R"({"directory":"AppLog"})", R"("/home/user/.local/share/tavrel/logs")"},
       }) {
    EXPECT_EQ(ok("path", c.command, json::parse(c.args).as_object()), json::parse(c.result))
        << c.command << c.args;
  }
  EXPECT_EQ(fails("path", "extname", {{"path", "/a/Makefile"}}), "the path has no extension");
  EXPECT_EQ(fails("path", "resolve_directory", {{"directory", "Nowhere"}}), "unknown directory: Nowhere");
  EXPECT_EQ(fails("path", "join", {{"paths", "a"}}), "argument paths must be a list");
  EXPECT_EQ(fails("path", "basename", {}), "missing argument: path");
}

TEST_F(CoreCommands, EventsReachListenersOfTheirWindowUntilUnlistened) {
  const auto id = ok("event", "listen", {{"event", "sync:done"}}).to_number<std::uint64_t>();
  events_.listen("other", "sync:done");
  EXPECT_EQ(ok("event", "emit", {{"event", "sync:done"}, {"payload", {{"n", 1}}}}), 2);
  EXPECT_EQ(ok("event", "emit_to", {{"target", "main"}, {"event", "sync:done"}}), 1);
  ASSERT_EQ(delivered_.size(), 3u);
  EXPECT_EQ(delivered_[0].first, "main");
  EXPECT_EQ(json::parse(delivered_[0].second),
            json::parse(R"({"event":"sync:done","id":)" + std::to_string(id) + R"(,"payload":{"n":1}})"));
  EXPECT_EQ(delivered_[2].first, "main");
  ok("event", "unlisten", {{"id", id}});
  EXPECT_EQ(ok("event", "emit_to", {{"target", "main"}, {"event", "sync:done"}}), 0);
  EXPECT_EQ(fails("event", "listen", {{"event", "bad name!"}}),
            "invalid event name: use letters, digits, \"-\", \"/\", \":\" and \"_\"");
}

TEST_F(CoreCommands, ImagesByIdUntilClosed) {
  const auto rid = ok("image", "new", {{"rgba", {1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 2}, {"height", 1}});
  EXPECT_EQ(ok("image", "size", {{"rid", rid}}), json::parse(R"({"width":2,"height":1})"));
  EXPECT_EQ(ok("image", "rgba", {{"rid", rid}}), json::parse("[1,2,3,4,5,6,7,8]"));
  ok("resources", "close", {{"rid", rid}});
  EXPECT_EQ(fails("image", "size", {{"rid", rid}}), "no image with this id");
  EXPECT_EQ(fails("resources", "close", {{"rid", rid}}), "no resource with this id");

  EXPECT_EQ(fails("image", "new", {{"rgba", {1, 2, 3}}, {"width", 2}, {"height", 1}}),
            "rgba must hold width * height * 4 bytes");
  EXPECT_EQ(fails("image", "new", {{"rgba", {256, 0, 0, 0}}, {"width", 1}, {"height", 1}}),
            "argument rgba must be a list of bytes");
  EXPECT_EQ(fails("image", "new", {{"rgba", json::array{}}, {"width", 0}, {"height", 1}}),
            "argument width must be 1 to 65535");
  EXPECT_EQ(fails("image", "from_bytes", {{"bytes", {1, 2, 3}}}).rfind("cannot decode the image: ", 0), 0u);
}

TEST_F(CoreCommands, DecodesPngBytes) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 3, 2);
  gdk_pixbuf_fill(pixbuf, 0x11223344);
  gchar* png = nullptr;
  gsize size = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &png, &size, "png", nullptr, nullptr));
  json::array bytes;
  for (gsize i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(png[i]));
  g_free(png);
  g_object_unref(pixbuf);

  const auto rid = ok("image", "from_bytes", {{"bytes", bytes}});
  EXPECT_EQ(ok("image", "size", {{"rid", rid}}), json::parse(R"({"width":3,"height":2})"));
  const auto rgba = ok("image", "rgba", {{"rid", rid}}).as_array();
  ASSERT_EQ(rgba.size(), 24u);
  EXPECT_EQ(json::array(rgba.begin(), rgba.begin() + 4), json::parse("[17,34,51,68]"));
}

}  // namespace
