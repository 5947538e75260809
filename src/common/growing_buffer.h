#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace gridseek {

// A growable array of trivially copyable values that never throws and never
// ends the process: growing answers false when the storage cannot be had,
// and the buffer is then as it was. It keeps its storage when cleared, so a
// buffer that is reused stops allocating once it has grown large enough.
template <class T>
class GrowingBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  GrowingBuffer() = default;
  ~GrowingBuffer() { std::free(items_); }
  GrowingBuffer(const GrowingBuffer&) = delete;
  GrowingBuffer& operator=(const GrowingBuffer&) = delete;

  T* data() noexcept { return items_; }
  const T* data() const noexcept { return items_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T& operator[](std::size_t i) noexcept { return items_[i]; }
  const T& operator[](std::size_t i) const noexcept { return items_[i]; }

  void Clear() noexcept { size_ = 0; }

  // Makes the buffer `size` values long; new values are unspecified.
  bool Resize(std::size_t size) noexcept {
    if (size > capacity_ && !Reserve(size)) return false;
    size_ = size;
    return true;
  }

  // Appends `count` values (unspecified) and answers where they start, or
  // null when the storage cannot be had.
  T* Extend(std::size_t count) noexcept {
    if (count > SIZE_MAX - size_) return nullptr;
    const std::size_t at = size_;
    if (!Resize(size_ + count)) return nullptr;
    return items_ + at;
  }

  bool Append(const T& value) noexcept {
    T* slot = Extend(1);
    if (slot == nullptr) return false;
    *slot = value;
    return true;
  }

  // Room for `capacity` values in all.
  bool Reserve(std::size_t capacity) noexcept {
    if (capacity <= capacity_) return true;
    std::size_t grown = capacity_ < 16 ? 16 : capacity_;
    while (grown < capacity) grown = grown > SIZE_MAX / 2 ? capacity : grown * 2;
    if (grown > SIZE_MAX / sizeof(T)) return false;
    auto* items = static_cast<T*>(std::realloc(items_, grown * sizeof(T)));
    if (items == nullptr) return false;
    items_ = items;
    capacity_ = grown;
    return true;
  }

 private:
  T* items_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace gridseek
