// types.h - the integer aliases of the library and its chips, and their
// self-freeing buffers. Chips include this rather than the library interface
// (morv.h), which includes it too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using s64 = std::int64_t;

// Zero-filled storage that frees itself. Null when memory is short, so that an
// init can still fail with 1: no exception leaves the library.
template <class T>
std::unique_ptr<T[]> ZeroedArray(std::size_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[n]());
}
