// The font set's cache directories. A program of its own: the environment must be in place before
// the process's font set is built, which happens once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "plat/text/Fonts.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

// A cache home of its own and a user configuration that, if it were read, would bind "verdana"
// to the display font's system copy.
class FontCache : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(fs::temp_directory_path() /
                         ("font-cache-test-" + std::to_string(getpid())));
    fs::create_directories(*root_ / "home" / ".config" / "fontconfig");
    const std::string userConf =
        "<?xml version=\"1.0\"?>\n<fontconfig>\n"
        "  <alias binding=\"strong\"><family>verdana</family>"
        "<prefer><family>League Spartan</family></prefer></alias>\n"
        "</fontconfig>\n";
    std::ofstream(*root_ / "home" / ".config" / "fontconfig" / "fonts.conf") << userConf;
    std::ofstream(*root_ / "user.conf") << userConf;
    setenv("HOME", (*root_ / "home").c_str(), 1);
    setenv("XDG_CACHE_HOME", (*root_ / "cache").c_str(), 1);
    setenv("FONTCONFIG_FILE", (*root_ / "user.conf").c_str(), 1);
    Fonts::Ensure();
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*root_, ec);
    delete root_;
  }
  static fs::path* root_;
};
fs::path* FontCache::root_ = nullptr;

TEST_F(FontCache, OursIsWrittenFirstAndTheSystemCacheIsRead) {
  const std::vector<std::string> dirs = Fonts::CacheDirs();
  ASSERT_EQ(dirs.size(), 2u);
  EXPECT_EQ(dirs[0], (*root_ / "cache" / "hoverracer" / "fontconfig").string());
  EXPECT_TRUE(fs::is_directory(dirs[0]));
  EXPECT_EQ(dirs[1], "/var/cache/fontconfig");
}

TEST_F(FontCache, TheUsersConfigurationIsStillNotRead) {
  EXPECT_NE(Fonts::ResolvedFile("verdana", false).find("DejaVuSans.ttf"), std::string::npos);
  EXPECT_NE(Fonts::ResolvedFile("testfont", true).find("testfont-bold"), std::string::npos);
}

}  // namespace
}  // namespace plat
