#pragma once
// A vector whose first N elements live inside it, so that a container of a few elements costs no
// allocation of its own; past N all of them move to the heap. Only what Record needs: appending,
// erasing one element, indexing. It neither copies nor moves, as its storage may be itself.

#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

namespace plat {

template <class T, size_t N>
class InlineVector {
 public:
  InlineVector() = default;
  ~InlineVector() {
    std::destroy_n(data_, size_);
    if (onHeap()) std::allocator<T>().deallocate(data_, capacity_);
  }
  InlineVector(const InlineVector&) = delete;
  InlineVector& operator=(const InlineVector&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  std::span<T> span() { return {data_, size_}; }
  std::span<const T> span() const { return {data_, size_}; }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) grow();
    T* slot = ::new (static_cast<void*>(data_ + size_)) T(std::forward<Args>(args)...);
    ++size_;
    return *slot;
  }

  void erase(size_t at) {
    std::move(data_ + at + 1, data_ + size_, data_ + at);
    std::destroy_at(data_ + --size_);
  }

 private:
  static_assert(std::is_nothrow_move_constructible_v<T>, "growing must not fail halfway");

  bool onHeap() const { return static_cast<const void*>(data_) != local_; }

  void grow() {
    const size_t bigger = capacity_ * 2;
    T* fresh = std::allocator<T>().allocate(bigger);
    std::uninitialized_move_n(data_, size_, fresh);
    std::destroy_n(data_, size_);
    if (onHeap()) std::allocator<T>().deallocate(data_, capacity_);
    data_ = fresh;
    capacity_ = bigger;
  }

  alignas(T) std::byte local_[N * sizeof(T)];
  T* data_ = reinterpret_cast<T*>(local_);
  size_t size_ = 0;
  size_t capacity_ = N;
};

}  // namespace plat
