#pragma once
// The measures of a text zone for the sizes its owners ask about, for one version of its text.
// A text version never comes back (versions only grow), so the answers of older versions are
// dropped as soon as a newer one is kept; within a version at most kMaxEntries sizes are kept,
// the oldest going first. Owners that lay out at many sizes thus cost bounded memory.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

class MeasureCache {
 public:
  static constexpr size_t kMaxEntries = 32;

  std::optional<int32_t> Find(double size, uint64_t version) const;
  void Keep(double size, uint64_t version, int32_t value);
  size_t Size() const { return Entries.size(); }

 private:
  uint64_t Version = 0;
  std::deque<std::pair<double, int32_t>> Entries;  // oldest first
};
