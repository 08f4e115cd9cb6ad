#pragma once
// Storage for the many small objects of one decoded value (records, lists and byte-block headers
// with their shared counts), carved one after the other from a few blocks instead of taken from
// the heap one by one: a world record holds thousands of them, and the heap's bookkeeping for
// each cost more than reading it. Each block counts what is alive in it and goes back to the heap
// with the last of them, so a part kept after the rest of the value was dropped holds on to its
// own blocks only. Only the pool's owner carves, while it decodes; objects may be freed on any
// thread, also after the pool is gone.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>

class NodePool {
 public:
  // Every object is aligned to this; the values' objects need no more.
  static constexpr size_t kAlign = alignof(void*);

  NodePool() = default;
  ~NodePool() { retire(); }
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  void* allocate(size_t size) {
    const size_t need = sizeof(Block*) + (size + kAlign - 1) / kAlign * kAlign;
    if (static_cast<size_t>(end_ - next_) < need) startBlock(need);
    std::byte* at = next_;
    next_ += need;
    ++carved_;
    ::new (at) Block*(block_);
    return at + sizeof(Block*);
  }

  static void Free(void* p) {
    Release(*std::launder(reinterpret_cast<Block**>(static_cast<std::byte*>(p) - sizeof(Block*))),
            1);
  }

 private:
  // While the pool carves from a block, its hold on it is worth kHold objects, more than the block
  // can ever hold, so the objects freed meanwhile cannot empty it; letting go of the block trades
  // the hold for the objects actually carved, in one step instead of one per object.
  struct Block {
    std::atomic<size_t> live;
  };
  static constexpr size_t kHold = size_t{1} << 40;
  static_assert(sizeof(Block) % kAlign == 0);

  // Small values stay in one small block; a large one gets blocks of up to kMaxBlock.
  static constexpr size_t kFirstBlock = size_t{1} << 10;
  static constexpr size_t kMaxBlock = size_t{64} << 10;

  void startBlock(size_t need) {
    const size_t size = std::max(blockSize_, sizeof(Block) + need);
    blockSize_ = std::min(blockSize_ * 2, kMaxBlock);
    auto* fresh = ::new (::operator new(size)) Block{kHold};
    retire();
    block_ = fresh;
    next_ = reinterpret_cast<std::byte*>(fresh) + sizeof(Block);
    end_ = reinterpret_cast<std::byte*>(fresh) + size;
  }

  void retire() {
    if (block_) Release(block_, kHold - carved_);
    block_ = nullptr;
    carved_ = 0;
  }

  static void Release(Block* block, size_t count) {
    if (block->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
      block->~Block();
      ::operator delete(block);
    }
  }

  Block* block_ = nullptr;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
  size_t carved_ = 0;  // objects carved from block_
  size_t blockSize_ = kFirstBlock;
};
