#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <new>
#include <utility>

#include "common/storage_failure.h"

namespace gridseek {

// A first-in first-out queue of trivially copyable values in one ring buffer
// that doubles when full. Cleared, it keeps its storage for the next search.
//
// Running out of storage is fatal unless the queue was given its first
// storage by Reserve with a failure that is reported: a queue that cannot
// grow then drops what it holds, so that the search ends soon, and the
// search's answer is thrown away.
//
// The queue is four words and nothing more, which the floods keep in
// registers; what to do on failure lives in a header before the values.
template <class T>
class RingQueue {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  using Value = T;

  RingQueue() = default;
  ~RingQueue() { Release(items_); }
  RingQueue(const RingQueue&) = delete;
  RingQueue& operator=(const RingQueue&) = delete;

  // Storage for the first values, growing later as `failure` says; false
  // when there is none to be had (reported to `failure`).
  bool Reserve(StorageFailure failure) noexcept {
    if (capacity_ == 0) Grow(failure);
    return capacity_ != 0;
  }

  bool empty() const noexcept { return count_ == 0; }
  std::size_t size() const noexcept { return count_; }

  void Push(T value) noexcept {
    if (count_ == capacity_) Grow();
    items_[(head_ + count_) & (capacity_ - 1)] = value;
    ++count_;
  }

  void Swap(RingQueue& other) noexcept {
    std::swap(items_, other.items_);
    std::swap(capacity_, other.capacity_);
    std::swap(head_, other.head_);
    std::swap(count_, other.count_);
  }

  // Takes over the other queue's storage and values, leaving it empty
  // (this queue must hold no storage).
  void TakeFrom(RingQueue& other) noexcept {
    items_ = std::exchange(other.items_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    head_ = std::exchange(other.head_, 0);
    count_ = std::exchange(other.count_, 0);
  }

  void Clear() noexcept {
    head_ = 0;
    count_ = 0;
  }

  // The value `ahead` places behind the front, or the front itself when the
  // queue is shorter than that. The queue must not be empty.
  T Peek(std::size_t ahead) const noexcept {
    return items_[(head_ + (ahead < count_ ? ahead : 0)) & (capacity_ - 1)];
  }

  // The queue must not be empty.
  T Pop() noexcept {
    const T value = items_[head_];
    head_ = (head_ + 1) & (capacity_ - 1);
    --count_;
    return value;
  }

 private:
  // The block holds the failure policy, then the values.
  static constexpr std::size_t kHeader = alignof(std::max_align_t);
  static_assert(sizeof(StorageFailure) <= kHeader && alignof(T) <= kHeader);

  static StorageFailure& FailureOf(T* items) noexcept {
    return *reinterpret_cast<StorageFailure*>(reinterpret_cast<unsigned char*>(items) - kHeader);
  }
  static void Release(T* items) noexcept {
    if (items != nullptr) std::free(reinterpret_cast<unsigned char*>(items) - kHeader);
  }

  [[gnu::noinline]] void Grow() noexcept { Grow(items_ == nullptr ? StorageFailure() : FailureOf(items_)); }

  void Grow(StorageFailure failure) noexcept {
    constexpr std::size_t kFirstCapacity = 1024;
    const std::size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
    const bool fits = capacity > capacity_ && capacity <= (SIZE_MAX - kHeader) / sizeof(T);
    auto* block = fits ? static_cast<unsigned char*>(std::malloc(kHeader + capacity * sizeof(T))) : nullptr;
    if (block == nullptr) {
      failure.Report(fits ? kHeader + static_cast<std::uint64_t>(capacity) * sizeof(T) : UINT64_MAX);
      Clear();
      return;
    }
    new (block) StorageFailure(failure);
    auto* items = reinterpret_cast<T*>(block + kHeader);
    // Unroll the ring into the front of the new buffer.
    const std::size_t tail = capacity_ - head_;
    if (count_ != 0) {
      std::memcpy(items, items_ + head_, (count_ < tail ? count_ : tail) * sizeof(T));
      if (count_ > tail) std::memcpy(items + tail, items_, (count_ - tail) * sizeof(T));
    }
    Release(items_);
    items_ = items;
    capacity_ = capacity;
    head_ = 0;
  }

  T* items_ = nullptr;
  std::size_t capacity_ = 0;  // 0 or a power of two
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace gridseek
