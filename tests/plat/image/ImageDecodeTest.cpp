/*
 * Decodes pictures made in memory and compares them with their source, then feeds the decoder
 * damaged or oversized ones. PNG and GIF must come back exactly, JPEG within a small error.
 * Refusals are read as texts through DecodeError, so a test can tell which check stopped the
 * image. The damaged inputs are valid encodings altered at known byte offsets or cut short.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>

#include "ImageFixtures.h"
#include "plat/image/ImageDecode.h"

using plat::ImageError;
using plat::Pixels;

namespace {

// Writes a PNG IHDR claiming another size (with a valid CRC), as a hostile file would.
std::vector<uint8_t> PngClaiming(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
  // PNG stores its numbers with the highest byte first.
  auto put = [&](size_t at, uint32_t v) {
    png[at] = v >> 24;
    png[at + 1] = (v >> 16) & 0xFF;
    png[at + 2] = (v >> 8) & 0xFF;
    png[at + 3] = v & 0xFF;
  };
  // The signature takes 8 bytes, the chunk's length 4 and its type 4, so the width starts at 16
  // and the height at 20.
  put(16, w);
  put(20, h);
  // The checksum covers the 4 type bytes and 13 data bytes from offset 12, and is stored right
  // behind them at 29. With a stale one the image could be refused for its checksum and the size
  // check would go untested.
  uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
  put(29, crc);
  return png;
}

// Answers "" when the image decodes. An exception of another type passes through and fails the
// test.
std::string DecodeError(const std::vector<uint8_t>& bytes, plat::ImageLimits limits = {}) {
  try {
    plat::DecodeImage(bytes.data(), bytes.size(), limits);
  } catch (const ImageError& e) {
    return e.what();
  }
  return "";
}

std::vector<uint8_t> Cut(std::vector<uint8_t> v, size_t keep) {
  // The minimum keeps a `keep` beyond the end from growing the data with zero bytes.
  v.resize(std::min(keep, v.size()));
  return v;
}

}  // namespace

TEST(ImageDecode, PngKeepsStraightAlphaAndTransparentColours) {
  Pixels p = fixtures::Pattern(17, 9);
  // Premultiplying by alpha 0 would turn this colour into black, so the comparison below proves
  // that it never happens.
  p.at(0, 0) = 0x00FF8040;  // fully transparent, with a colour
  std::vector<uint8_t> png = plat::EncodePng(p);
  EXPECT_EQ(plat::SniffImage(png.data(), png.size()), plat::ImageFormat::Png);
  EXPECT_EQ(plat::DecodeImage(png.data(), png.size()), p);
}

TEST(ImageDecode, JpegDecodesOpaqueWithinCompressionError) {
  Pixels p(32, 16, 0xFF2080C0);
  // The colours meet at column 16, on a block border, and the points sampled below lie away from
  // it, where blurring between the halves cannot reach.
  for (int x = 16; x < 32; ++x)
    for (int y = 0; y < 16; ++y) p.at(x, y) = 0xFFE0E0E0;
  std::vector<uint8_t> jpg = fixtures::Jpeg(p, 100);
  Pixels d = plat::DecodeImage(jpg.data(), jpg.size());
  ASSERT_EQ(d.width(), 32);
  ASSERT_EQ(d.height(), 16);
  for (auto [x, y] : {std::pair{2, 2}, {29, 13}}) {
    uint32_t a = p.at(x, y), b = d.at(x, y);
    EXPECT_EQ(b >> 24, 0xFFu);
    for (int sh : {0, 8, 16}) EXPECT_NEAR(int((a >> sh) & 0xFF), int((b >> sh) & 0xFF), 3);
  }
}

TEST(ImageDecode, GifFirstFrameWithTransparentIndexAndInterlace) {
  const std::vector<uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  std::vector<uint8_t> idx(5 * 11);
  // Each row holds one index, its number modulo 4, so a row put in the wrong place shows. Row 5
  // has index 1, green; rows 3 and 7 have index 3, the transparent one.
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>((i / 5) % 4);
  for (bool interlace : {false, true}) {
    std::vector<uint8_t> gif = fixtures::Gif(5, 11, palette, idx, 3, interlace);
    Pixels d = plat::DecodeImage(gif.data(), gif.size());
    ASSERT_EQ(d.width(), 5);
    for (int y = 0; y < 11; ++y) {
      // The palette has no alpha, so it is added for opaque rows; a transparent pixel comes out as
      // plain 0.
      uint32_t want = y % 4 == 3 ? 0u : 0xFF000000u | palette[static_cast<size_t>(y % 4)];
      EXPECT_EQ(d.at(2, y), want) << "row " << y << " interlace " << interlace;
    }
  }
}

TEST(ImageDecode, MalformedImagesAreRefusedWithAReason) {
  std::vector<uint8_t> png = plat::EncodePng(fixtures::Pattern(40, 40));
  std::vector<uint8_t> jpg = fixtures::Jpeg(fixtures::Pattern(40, 40, false));
  std::vector<uint8_t> gif = fixtures::Gif(4, 4, {0, 0xFFFFFF}, std::vector<uint8_t>(16, 1));
  std::vector<uint8_t> badCrc = png;
  // Byte 30 is within the header's checksum at 29..32, so the header fields themselves stay valid.
  badCrc[30] ^= 0xFF;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* says;
  } cases[] = {
      {"empty", {}, "empty"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PNG, JPEG or GIF"},
      {"png signature only", Cut(png, 8), "PNG"},
      {"png cut in the data", Cut(png, png.size() / 2), "PNG"},
      {"png with a bad header checksum", badCrc, "PNG"},
      {"jpeg header only", Cut(jpg, 3), "JPEG"},
      {"jpeg cut in the scan", Cut(jpg, jpg.size() - 40), "JPEG"},
      {"gif signature only", Cut(gif, 6), "GIF"},
      {"gif without its frame data", Cut(gif, gif.size() - 8), "GIF"},
  };
  for (const Case& c : cases) {
    std::string e = DecodeError(c.bytes);
    EXPECT_NE(e.find(c.says), std::string::npos) << c.name << ": " << e;
  }
}

TEST(ImageDecode, OversizedImagesAreRefusedBeforeDecoding) {
  // At most 64 pixels a side and 2048 in all. 65x1 breaks the first rule with just 65 pixels;
  // 64x64 keeps it but has 4096 pixels.
  plat::ImageLimits small{64, 64 * 32};
  Pixels wide(65, 1, 0xFF000000);
  Pixels square(64, 64, 0xFF000000);  // within the side but over the pixel count
  EXPECT_NE(DecodeError(plat::EncodePng(wide), small).find("larger than allowed"), std::string::npos);
  EXPECT_NE(DecodeError(plat::EncodePng(square), small).find("larger than allowed"), std::string::npos);
  EXPECT_NE(DecodeError(fixtures::Jpeg(wide), small).find("JPEG image of 65x1"), std::string::npos);
  // Headers claiming enormous sizes fail on the size, never on memory.
  std::vector<uint8_t> png = PngClaiming(plat::EncodePng(Pixels(2, 2, 0xFF000000)), 100000, 100000);
  // No limits are passed here, so the default ones must catch this size.
  EXPECT_NE(DecodeError(png).find("100000x100000"), std::string::npos);
  std::vector<uint8_t> gif = fixtures::Gif(2, 2, {0, 0xFFFFFF}, {0, 1, 1, 0});
  gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;  // logical screen 65535 x 65535
  EXPECT_NE(DecodeError(gif).find("65535x65535"), std::string::npos);
}
