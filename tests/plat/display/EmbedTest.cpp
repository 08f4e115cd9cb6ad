/*
 * Checks that the bytes embedded under a name equal the font file read from disk as the test runs,
 * and that an unknown name gives an empty result.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "plat/EmbeddedFile.h"

namespace plat {
namespace {

TEST(EmbeddedFile, HoldsTheFileBytesUnderItsName) {
  auto bytes = EmbeddedFile::Find("testfont");
  std::ifstream in("/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Regular.otf",
                   std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(file.empty());
  // Must stop the test on a mismatch: std::equal below takes its length from the first range
  // alone.
  ASSERT_EQ(bytes.size(), file.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.begin()));
  EXPECT_TRUE(EmbeddedFile::Has("testfont-bold"));
  EXPECT_TRUE(EmbeddedFile::Find("no such file").empty());
  EXPECT_FALSE(EmbeddedFile::Has("no such file"));
}

}  // namespace
}  // namespace plat
