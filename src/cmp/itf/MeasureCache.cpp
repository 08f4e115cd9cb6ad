/*
 * Looks sizes up by linear scan and exact equality, so a size a hair off a kept one misses;
 * overwriting a value leaves its entry's age unchanged.
 */
#include "cmp/itf/MeasureCache.h"

std::optional<int32_t> MeasureCache::Find(double size, uint64_t version) const {
  if (version != Version) return std::nullopt;
  for (const auto& [s, v] : Entries) {
    if (s == size) return v;
  }
  return std::nullopt;
}

void MeasureCache::Keep(double size, uint64_t version, int32_t value) {
  if (version != Version) {
    Entries.clear();
    Version = version;
  }
  for (auto& [s, v] : Entries) {
    if (s == size) {
      v = value;
      return;
    }
  }
  Entries.emplace_back(size, value);
  if (Entries.size() > kMaxEntries) Entries.pop_front();
}
