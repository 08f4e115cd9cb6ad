// The lock-free ring between the main thread and the audio thread, and the message queue.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "plat/audio/SampleRing.h"
#include "plat/audio/SpscQueue.h"

namespace {

// The left side counts up from first and the right side is its negative, so lost frames and
// swapped sides both show.
std::vector<float> Frames(float first, size_t n) {
  std::vector<float> s(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s[2 * i] = first + static_cast<float>(i);
    s[2 * i + 1] = -(first + static_cast<float>(i));
  }
  return s;
}

TEST(SampleRing, KeepsOrderAcrossTheWrapAndRefusesWhatDoesNotFit) {
  plat::SampleRing ring(100);  // rounded up to 128
  ASSERT_EQ(ring.capacity(), 128u);
  std::vector<float> out(256);
  // next numbers the next frame to write and expect the next one to be read.
  float next = 0, expect = 0;
  // Uneven writes and reads, so that copies start and end anywhere in the buffer.
  for (int round = 0; round < 50; ++round) {
    // Writes offer 1 to 90 frames and reads ask for 1 to 70, so the ring tends to fill up and some
    // writes are cut short.
    const size_t w = 1 + (round * 37) % 90;
    const std::vector<float> in = Frames(next, w);
    const size_t took = ring.write(in.data(), w);
    EXPECT_LE(took, w);
    EXPECT_EQ(ring.readable() + ring.writable(), 128u);
    // Moves on only by what was taken; refused frames are offered again under the same numbers in
    // the next round.
    next += static_cast<float>(took);
    const size_t r = ring.read(out.data(), 1 + (round * 53) % 70);
    for (size_t i = 0; i < r; ++i) {
      ASSERT_EQ(out[2 * i], expect) << "round " << round;
      ASSERT_EQ(out[2 * i + 1], -expect);
      expect += 1;
    }
  }
  const std::vector<float> big = Frames(0, 300);
  const size_t room = ring.writable();
  // A write that is too big is taken in part, up to the free room, and not refused whole.
  EXPECT_EQ(ring.write(big.data(), 300), room);
  EXPECT_EQ(ring.writable(), 0u);
  EXPECT_EQ(ring.write(big.data(), 1), 0u);
}

// The two sides on two threads, as the mixer uses it: every frame arrives once, in order.
TEST(SampleRing, OneWriterAndOneReaderOnTwoThreads) {
  plat::SampleRing ring(512);
  // Small enough for a float to hold each frame number exactly, which it does up to 16777216.
  constexpr size_t kTotal = 200000;
  std::thread writer([&ring] {
    size_t sent = 0;
    while (sent < kTotal) {
      const size_t n = std::min<size_t>(333, kTotal - sent);
      const std::vector<float> block = Frames(static_cast<float>(sent), n);
      size_t at = 0;
      while (at < n) {
        // A write may take only part of the block, so the rest is offered again from where it
        // stopped.
        at += ring.write(block.data() + at * 2, n - at);
        if (at < n) std::this_thread::yield();
      }
      sent += n;
    }
  });
  std::vector<float> out(2 * 200);
  size_t got = 0;
  // Gathered in a flag because a failed ASSERT would return before the join, and destroying a
  // thread that is still joinable ends the program.
  bool inOrder = true;
  while (got < kTotal) {
    const size_t n = ring.read(out.data(), 200);
    for (size_t i = 0; i < n; ++i) inOrder &= out[2 * i] == static_cast<float>(got + i);
    got += n;
    if (n == 0) std::this_thread::yield();
  }
  writer.join();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(ring.readable(), 0u);
}

TEST(SpscQueue, RefusesWhenFullAndGivesBackInOrder) {
  plat::SpscQueue<int, 4> q;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(q.push(i));
  // All four places are usable, with none kept empty to tell full from empty.
  EXPECT_FALSE(q.push(99));
  int v = -1;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(q.pop(v));
    EXPECT_EQ(v, i);
  }
  EXPECT_FALSE(q.pop(v));
  EXPECT_TRUE(q.push(5));
  ASSERT_TRUE(q.pop(v));
  EXPECT_EQ(v, 5);
}

}  // namespace
