#pragma once

#include <cstdlib>
#include <new>
#include <utility>

namespace gridseek {

// Objects made on malloc's storage and given back to free, so that code that
// hands them out needs nothing of the C++ runtime (no operator new, no
// exceptions): null when the storage cannot be had.
template <class T, class... Args>
T* MakePlain(Args&&... args) noexcept {
  void* storage = std::malloc(sizeof(T));
  return storage == nullptr ? nullptr : new (storage) T(std::forward<Args>(args)...);
}

template <class T>
void DestroyPlain(T* object) noexcept {
  if (object == nullptr) return;
  object->~T();
  std::free(object);
}

}  // namespace gridseek
