#pragma once
// The allocator that puts a shared object and its count into a NodePool:
// std::allocate_shared<T>(NodeAllocator<T>(pool)). The copy kept with the object only frees.

#include <cstddef>

#include "codec/NodePool.h"

template <class T>
class NodeAllocator {
 public:
  using value_type = T;

  explicit NodeAllocator(NodePool& pool) : pool_(&pool) {}
  template <class U>
  NodeAllocator(const NodeAllocator<U>& other) : pool_(other.pool_) {}

  T* allocate(size_t n) {
    static_assert(alignof(T) <= NodePool::kAlign);
    return static_cast<T*>(pool_->allocate(n * sizeof(T)));
  }
  void deallocate(T* p, size_t) { NodePool::Free(p); }

  template <class U>
  bool operator==(const NodeAllocator<U>& other) const {
    return pool_ == other.pool_;
  }

 private:
  template <class U>
  friend class NodeAllocator;
  NodePool* pool_;  // only for allocate, which only the pool's owner calls while it lives
};
