#pragma once
// Counts every heap allocation of the program that includes this header, so that a test or a
// benchmark can see how many a piece of work makes: the counter is the only state, and the
// allocation itself is malloc's. Include it in exactly one source file of a program, since it
// replaces the global operators new and delete.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace allocations {

inline std::atomic<int64_t>& Counter() {
  static std::atomic<int64_t> count{0};
  return count;
}

// Allocations made so far.
inline int64_t Count() { return Counter().load(std::memory_order_relaxed); }

}  // namespace allocations

// GCC sees the replaced operator delete free() what the replaced operator new got from malloc()
// and, through inlining, takes the pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n) {
  allocations::Counter().fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
