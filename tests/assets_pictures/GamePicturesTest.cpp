// The game's embedded pictures as the game meets them: each one present under the name the game
// asks for, decodable by our own decoders, of the planned size and format, transparent where it
// is laid over something, seamless where the world repeats it, and the same bytes on every run
// of the generator.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ContactSheet.h"
#include "GameAssets.h"
#include "TempFolder.h"
#include "plat/EmbeddedFile.h"
#include "plat/image/ImageDecode.h"

extern char** environ;

namespace {

using plat::ImageFormat;

enum class Alpha {
  Opaque,  // no transparency at all
  Cutout,  // laid over something: plenty of fully transparent and of fully opaque pixels
  Crown,   // opaque, with foliage filling the inscribed circle and matching colour around it
};

struct Expected {
  const char* name;
  ImageFormat format;
  int width, height;
  Alpha alpha;
  bool wrapsAcross, wrapsDown;  // the world or the menus repeat it that way
};

constexpr ImageFormat J = ImageFormat::Jpeg, P = ImageFormat::Png;
constexpr Alpha O = Alpha::Opaque, C = Alpha::Cutout;

const Expected kPictures[] = {
    {"Background", J, 2048, 1536, O, false, false},
    {"Frame", J, 1024, 1024, O, true, true},
    {"Logo", P, 1280, 128, C, false, false},
    {"Wall1", J, 1024, 1024, O, true, true},
    {"Window1", P, 972, 64, C, false, false},
    {"Window2", P, 972, 64, C, false, false},
    {"Window3", P, 972, 64, C, false, false},
    {"Window4", P, 972, 64, C, false, false},
    {"SolarPanels", P, 1024, 1024, C, false, true},
    {"VegetationWall", P, 1024, 1024, C, false, true},
    {"Elevator", P, 1024, 1024, C, false, true},
    {"Track1", J, 512, 512, O, true, true},
    {"Side1", J, 256, 128, O, true, false},
    {"Side2", J, 256, 128, O, true, false},
    {"Piller1", J, 128, 64, O, false, false},
    {"Piller2", J, 128, 64, O, false, false},
    {"Concrete", J, 128, 64, O, true, true},
    {"Sky", J, 512, 512, O, true, false},
    {"Grass", J, 512, 512, O, true, true},
    {"Tree1", P, 128, 128, Alpha::Crown, false, false},
    {"Tree2", P, 128, 128, Alpha::Crown, false, false},
    {"Tree3", P, 128, 128, Alpha::Crown, false, false},
    {"Trunk1", J, 64, 128, O, false, false},
    {"Trunk2", J, 64, 128, O, false, false},
    {"ShipBack", J, 256, 256, O, false, false},
    {"ShipHull", J, 256, 256, O, false, false},
    {"ShipHull2", J, 256, 256, O, false, false},
    {"WindShield", J, 128, 256, O, false, false},
    {"ShipBottom1", J, 128, 128, O, false, false},
    {"ShipBottom2", J, 128, 128, O, false, false},
    {"BusSide1", J, 256, 256, O, false, false},
    {"BusSide2", J, 256, 256, O, false, false},
    {"BusSide3", J, 128, 256, O, false, false},
};

std::vector<uint8_t> Embedded(const std::string& name) {
  auto bytes = plat::EmbeddedFile::Find(name);
  return {bytes.begin(), bytes.end()};
}

plat::Pixels Decode(const std::vector<uint8_t>& bytes) {
  return plat::DecodeImage(bytes.data(), bytes.size());
}

int Channel(uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }

// How the step from the last column (or row) back to the first compares with the ordinary step
// between neighbours inside the picture: about 1 for a picture that tiles, far more for one that
// does not. Lines are averaged over runs of 16 pixels along the edge first, so that fine grain,
// which differs from pixel to pixel anyway, does not drown a mismatch of the picture's forms.
double SeamRatio(const plat::Pixels& p, bool across) {
  constexpr int kRun = 16;
  const int n = across ? p.width() : p.height(), m = (across ? p.height() : p.width()) / kRun;
  auto at = [&](int i, int j) { return across ? p.at(i, j) : p.at(j, i); };
  // means[i][run][channel]
  std::vector<std::array<double, 4>> means(static_cast<size_t>(n) * m);
  for (int i = 0; i < n; ++i) {
    for (int r = 0; r < m; ++r) {
      std::array<double, 4>& sum = means[static_cast<size_t>(i) * m + r];
      sum = {0, 0, 0, 0};
      for (int j = r * kRun; j < (r + 1) * kRun; ++j) {
        for (int c = 0; c < 4; ++c) sum[c] += Channel(at(i, j), c) / double(kRun);
      }
    }
  }
  auto step = [&](int a, int b) {
    double d = 0;
    for (int r = 0; r < m; ++r) {
      for (int c = 0; c < 4; ++c) {
        d += std::fabs(means[static_cast<size_t>(a) * m + r][c] -
                       means[static_cast<size_t>(b) * m + r][c]);
      }
    }
    return d / m;
  };
  double inside = 0;
  for (int i = 0; i + 1 < n; ++i) inside += step(i, i + 1);
  inside /= n - 1;
  return step(n - 1, 0) / std::max(inside, 0.25);
}

// The part of a picture left of column `width` (or above row `height`).
plat::Pixels Crop(const plat::Pixels& p, int width, int height) {
  plat::Pixels out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.at(x, y) = p.at(x, y);
  return out;
}

std::vector<Expected> Repeated() {
  std::vector<Expected> out;
  for (const Expected& e : kPictures) {
    if (e.wrapsAcross || e.wrapsDown) out.push_back(e);
  }
  return out;
}

void PrintTo(const Expected& e, std::ostream* os) { *os << e.name; }
std::string Describe(const testing::TestParamInfo<Expected>& i) { return i.param.name; }

class EveryPicture : public testing::TestWithParam<Expected> {};
class RepeatedPicture : public testing::TestWithParam<Expected> {};

TEST(GamePictures, TheTableNamesExactlyThePicturesTheGameAsksFor) {
  std::set<std::string> asked;
  for (const auto& n : GameAssets::InterfacePictures()) asked.insert(n);
  for (const auto& n : GameAssets::TexturePictures()) asked.insert(n);
  std::set<std::string> planned;
  for (const Expected& e : kPictures) planned.insert(e.name);
  EXPECT_EQ(asked, planned);
  EXPECT_EQ(asked.size(), 33u);
}

TEST_P(EveryPicture, IsEmbeddedAndDecodesAtItsSizeAndFormat) {
  const Expected& e = GetParam();
  std::vector<uint8_t> bytes = Embedded(e.name);
  ASSERT_FALSE(bytes.empty()) << e.name << " is not embedded";
  EXPECT_EQ(plat::SniffImage(bytes.data(), bytes.size()), e.format);
  plat::Pixels p = Decode(bytes);
  EXPECT_EQ(p.width(), e.width);
  EXPECT_EQ(p.height(), e.height);
}

TEST_P(EveryPicture, HasTheTransparencyItsUseNeeds) {
  const Expected& e = GetParam();
  plat::Pixels p = Decode(Embedded(e.name));
  ASSERT_FALSE(p.empty());
  size_t clear = 0, solid = 0;
  for (uint32_t px : p.pixels()) {
    clear += (px >> 24) == 0;
    solid += (px >> 24) == 255;
  }
  const size_t all = p.pixels().size();
  if (e.alpha == Alpha::Cutout) {
    EXPECT_GT(clear, all / 20) << "too little is see-through";
    EXPECT_GT(solid, all / 20) << "too little covers what is under it";
    return;
  }
  EXPECT_EQ(solid, all) << "an opaque picture has transparent pixels";
  if (e.alpha != Alpha::Crown) return;
  // The atlas of the crowns has no alpha: the circle must be foliage to its rim, and what lies
  // just outside it must be of the rim's colour, or filtering draws a fringe round every tree.
  double inner[3] = {0, 0, 0}, outer[3] = {0, 0, 0}, sum = 0, sum2 = 0;
  int innerN = 0, outerN = 0, inside = 0;
  const double c = p.width() / 2.0;
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) {
      double r = std::hypot(x + 0.5 - c, y + 0.5 - c);
      uint32_t px = p.at(x, y);
      if (r < c) {
        double lum = (Channel(px, 0) + Channel(px, 1) + Channel(px, 2)) / 3.0;
        sum += lum;
        sum2 += lum * lum;
        ++inside;
      }
      double* ring = r > c - 10 && r < c - 3 ? inner : (r > c + 1 && r < c + 8 ? outer : nullptr);
      if (!ring) continue;
      for (int k = 0; k < 3; ++k) ring[k] += Channel(px, k);
      (ring == inner ? innerN : outerN)++;
    }
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(inner[k] / innerN, outer[k] / outerN, 40) << "channel " << k << " at the rim";
  }
  double mean = sum / inside, spread = std::sqrt(sum2 / inside - mean * mean);
  EXPECT_GT(spread, 8) << "the crown is a flat disc, not foliage";
}

TEST_P(RepeatedPicture, WrapsWhereTheWorldRepeatsIt) {
  const Expected& e = GetParam();
  plat::Pixels p = Decode(Embedded(e.name));
  ASSERT_FALSE(p.empty());
  if (e.wrapsAcross) {
    EXPECT_LT(SeamRatio(p, true), 2.0) << "seam between right and left edge";
  }
  if (e.wrapsDown) {
    EXPECT_LT(SeamRatio(p, false), 2.0) << "seam between bottom and top edge";
  }
}

TEST(GamePictures, SeamCheckSeesATileCutOutOfStep) {
  // A tile with a strip cut off its far side no longer tiles; the check must see that, or the
  // passing checks above would prove nothing. Grain in a JPEG and leaves in a PNG.
  const int cut = 37;  // out of step with every pattern the pictures repeat
  plat::Pixels grass = Decode(Embedded("Grass"));
  EXPECT_GT(SeamRatio(Crop(grass, grass.width() - cut, grass.height()), true), 2.5);
  EXPECT_GT(SeamRatio(Crop(grass, grass.width(), grass.height() - cut), false), 2.5);
  plat::Pixels leaves = Decode(Embedded("VegetationWall"));
  EXPECT_GT(SeamRatio(Crop(leaves, leaves.width(), leaves.height() - cut), false), 2.5);
}

INSTANTIATE_TEST_SUITE_P(GamePictures, EveryPicture, testing::ValuesIn(kPictures), Describe);
INSTANTIATE_TEST_SUITE_P(GamePictures, RepeatedPicture, testing::ValuesIn(Repeated()), Describe);

TEST(GamePictures, WhatLiesOnTheWallHidesWallColourNotBlackUnderItsGaps) {
  // A copy that ignores alpha then still shows wall between the windows and around overlays.
  for (const char* name :
       {"Window1", "Window2", "Window3", "Window4", "SolarPanels", "VegetationWall", "Elevator"}) {
    plat::Pixels p = Decode(Embedded(name));
    size_t black = 0;
    for (uint32_t px : p.pixels()) black += (px >> 24) == 0 && (px & 0xFFFFFF) == 0;
    EXPECT_EQ(black, 0u) << name;
  }
}

TEST(GamePictures, NoTwoPicturesAreTheSame) {
  std::set<std::vector<uint8_t>> seen;
  for (const Expected& e : kPictures) EXPECT_TRUE(seen.insert(Embedded(e.name)).second) << e.name;
}

TEST(GamePictures, TheGeneratorWritesTheSameBytesAgain) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  std::string program = KE_PICTURE_GENERATOR;
  std::vector<char*> argv = {program.data(), const_cast<char*>(folder.path().c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "generator failed: " << status;
  for (const Expected& e : kPictures) {
    std::string file = folder.file(std::string(e.name) + (e.format == J ? ".jpg" : ".png"));
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    std::vector<uint8_t> again((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    EXPECT_TRUE(again == Embedded(e.name)) << e.name << " differs between two runs";
  }
}

TEST(GamePictures, ContactSheetShowsThemAll) {
  std::vector<SheetEntry> entries;
  for (const Expected& e : kPictures) {
    std::vector<uint8_t> bytes = Embedded(e.name);
    plat::Pixels p = Decode(bytes);
    std::string label = std::string(e.name) + "  " + std::to_string(p.width()) + "x" +
                        std::to_string(p.height()) + "  " + std::to_string(bytes.size() / 1024) +
                        " KB";
    entries.push_back({label, std::move(p)});
  }
  plat::Pixels sheet = MakeContactSheet(entries, 6);
  std::filesystem::create_directories(KE_OUTPUT_DIR);
  const std::string path = std::string(KE_OUTPUT_DIR) + "/game-pictures-contact-sheet.png";
  std::vector<uint8_t> png = plat::EncodePng(sheet);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::ifstream back(path, std::ios::binary);
  std::vector<uint8_t> read((std::istreambuf_iterator<char>(back)),
                            std::istreambuf_iterator<char>());
  EXPECT_EQ(Decode(read).width(), sheet.width());
}

}  // namespace
