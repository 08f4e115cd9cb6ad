// Handing memory back walks the whole heap, so the program does it at most once every few seconds
// on the loop's clock however often requests end.

#include <gtest/gtest.h>

#include "Fixture.h"

TEST(GarbageCollect, TrimsAtMostOncePerInterval) {
  GameProgram p(720, 960);
  p.Start();
  IM& im = p.im();
  EXPECT_TRUE(im.GarbageCollect());  // the first request's end trims
  int trims = 0;
  for (int i = 0; i < 100; ++i) {  // a burst of requests, 10 ms apart
    p.loop.advance(10);
    trims += im.GarbageCollect();
  }
  EXPECT_EQ(trims, 0);
  p.loop.advance(IM::kTrimIntervalMs - 1000);
  EXPECT_TRUE(im.GarbageCollect());
  EXPECT_FALSE(im.GarbageCollect());
}
