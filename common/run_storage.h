// A run's storage, made once at a program's top and handed down: zeroed
// pages from the system, which cost memory only as the run reaches them,
// as static storage would. The stop may reach into it (its outputs), so
// it is freed (std::free) only by a main whose run has ended and returned.
// Null when there is no room.
#pragma once

#include <cstdlib>
#include <type_traits>

template <typename T>
T* makeRunStorage() {
  // Plain data only: zero bytes are then the object (C++20's implicit
  // object creation), and nothing needs to be constructed.
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
  return static_cast<T*>(std::calloc(1, sizeof(T)));
}
