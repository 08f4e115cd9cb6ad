#pragma once
// Index wrapping of the track world: an index one lap out in either direction comes back into
// 0 .. total - 1. Unlike the helper class's circular trim (period max + 1, any distance), this
// wraps by total and only once.

class TrackWrap {
 public:
  // index - total when above total - 1, index + total when below 0, else index.
  static constexpr int TrimNumCirc(int index, int total) {
    if (index > total - 1) return index - total;
    if (index < 0) return index + total;
    return index;
  }
};
