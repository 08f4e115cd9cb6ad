/*
 * Encodes a small picture with KH::EncodeBmd, reads the bytes back with jxrlib's decoder and
 * compares colour and alpha channel by channel. DecodeJxr answers an empty Pixels when a step
 * fails, which the size assertions catch before a pixel is read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

// jxrlib defines min and max as macros.
#include <JXRGlue.h>
#undef min
#undef max

#include "KH.h"

namespace {

// Decodes JPEG XR bytes with jxrlib's own reader into 0xAARRGGBB words.
plat::Pixels DecodeJxr(std::vector<uint8_t> bytes) {
  PKImageDecode* d = nullptr;
  WMPStream* s = nullptr;
  if (Failed(PKImageDecode_Create_WMP(&d)) || Failed(CreateWS_Memory(&s, bytes.data(), bytes.size())))
    return {};
  if (Failed(d->Initialize(d, s))) {
    d->Release(&d);
    return {};
  }
  // Hands the stream to the decoder, whose Release then closes it. The stream reads `bytes` in
  // place, so the vector must live until that Release.
  d->fStreamOwner = TRUE;
  d->WMP.wmiSCP.uAlphaMode = d->WMP.bHasAlpha ? 2 : 0;  // decode the alpha plane too
  I32 w = 0, h = 0;
  d->GetSize(d, &w, &h);
  plat::Pixels out(w, h);
  PKRect rc = {0, 0, w, h};
  ERR e = d->Copy(d, &rc, reinterpret_cast<U8*>(out.data()), static_cast<U32>(w * 4));
  d->Release(&d);
  return Failed(e) ? plat::Pixels() : out;
}

}  // namespace

TEST(JpegXr, EncodedBitmapsDecodeBackWithTheirAlpha) {
  plat::Pixels p(24, 16, 0xFF3060C0);
  for (int y = 0; y < 16; ++y)
    for (int x = 12; x < 24; ++x) p.at(x, y) = 0x80E0A020;
  for (int quant : {0, 15}) {
    plat::BytesRef enc = KH::EncodeBmd(p, nullptr, quant);
    plat::Pixels d = DecodeJxr(enc->vector());
    ASSERT_EQ(d.width(), 24) << quant;
    ASSERT_EQ(d.height(), 16) << quant;
    // One sample from each half, well away from the seam at x = 12, where lossy coding may mix the
    // two colours.
    for (auto [x, y] : {std::pair{3, 8}, {20, 8}}) {
      uint32_t a = p.at(x, y), b = d.at(x, y);
      for (int sh : {0, 8, 16, 24})
        EXPECT_NEAR(int((a >> sh) & 0xFF), int((b >> sh) & 0xFF), quant == 0 ? 1 : 12)
            << "quant " << quant << " at " << x << "," << y << " shift " << sh;
    }
  }
}
