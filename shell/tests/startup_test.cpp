// Start-up pieces: the data folder and its session secret, the context's worker thread, the start address.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/context.hpp"
#include "app/data_folder.hpp"
#include "app/worker_thread.hpp"

namespace {

using namespace tavrel::shell;
namespace fs = std::filesystem;

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tavrel-shell-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(root_); }
  static unsigned mode_of(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
  }
  fs::path root_;
};

TEST_F(DataFolder, UnderXdgDataHomeElseTheHomeFolder) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", (root_ / "xdg").c_str());
    EXPECT_EQ(prepare_data_folder(), root_ / "xdg" / "tavrel");
    EXPECT_EQ(mode_of(root_ / "xdg" / "tavrel"), 0700u);
  }
  ScopedEnv home("HOME", (root_ / "home").c_str());
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/path"}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(prepare_data_folder(), root_ / "home" / ".local" / "share" / "tavrel");
  }
  EXPECT_EQ(store_url(root_ / "home" / ".local" / "share" / "tavrel"),
            "file:" + (root_ / "home" / ".local" / "share" / "tavrel" / "tavrel.db").string());
}

TEST_F(DataFolder, SessionSecretIsMadeOncePrivateAndReused) {
  const std::string secret = load_or_create_session_secret(root_);
  EXPECT_EQ(secret.size(), 64u);  // 48 random bytes in Base64
  EXPECT_EQ(mode_of(root_ / "session-secret"), 0600u);
  EXPECT_EQ(load_or_create_session_secret(root_), secret);

  ::chmod((root_ / "session-secret").c_str(), 0644);  // loosened by hand: tightened again
  EXPECT_EQ(load_or_create_session_secret(root_), secret);
  EXPECT_EQ(mode_of(root_ / "session-secret"), 0600u);

  std::ofstream(root_ / "session-secret", std::ios::trunc).close();  // emptied by a crash: a new one
  const std::string renewed = load_or_create_session_secret(root_);
  EXPECT_EQ(renewed.size(), 64u);
  EXPECT_NE(renewed, secret);
}

TEST_F(DataFolder, SessionSecretThatIsNotAFileIsRefused) {
  fs::create_directory(root_ / "session-secret");
  EXPECT_THROW(load_or_create_session_secret(root_), std::runtime_error);
}

TEST(WorkerThread, RunsWithAnEightMebibyteStackAndItsNameAndPassesFailuresOn) {
  std::size_t stack = 0;
  char name[16] = {};
  ASSERT_TRUE(run_on_worker_thread("gen-context", kContextStackBytes, [&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    pthread_getname_np(pthread_self(), name, sizeof name);
  }));
  EXPECT_GE(stack, kContextStackBytes);
  EXPECT_STREQ(name, "gen-context");
  EXPECT_THROW(
      run_on_worker_thread("gen-context", kContextStackBytes, [] { throw std::runtime_error("broken"); }),
      std::runtime_error);
}

TEST(Context, CarriesTheFixedConfigurationIconTableAndPermissions) {
  static const AssetTableData empty{0, {}, {}, {}};
  const auto context = build_context(empty);
  EXPECT_EQ(context->config.product_name, "tavrel");
  EXPECT_EQ(context->config.version, "0.1.0");
  EXPECT_EQ(context->config.window.label, "main");
  EXPECT_EQ(context->config.window.url, "index.html");
  EXPECT_EQ(context->config.window.title, "tavrel");
  EXPECT_EQ(context->config.window.width, 800.0);
  EXPECT_EQ(context->config.window.height, 600.0);
  EXPECT_FALSE(context->config.content_security_policy);
  EXPECT_FALSE(context->config.global_scripting_object);
  EXPECT_EQ(context->icon.size(), 4096u);
  EXPECT_EQ(context->permissions.size(), 88u);
}

}  // namespace
