#pragma once
// The stream the native results programs write for a host that runs the
// same calls through another build of the library and compares the answers
// (js/test/native-stream.js reads it): little-endian numbers and byte strings
// after their length, on stdout.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace teststream {

using Bytes = std::vector<std::uint8_t>;

void PutU32(std::uint32_t v);
// n, then n bytes.
void PutBytes(const void* data, std::size_t n);
// What the library makes of `file` (its map report), as PutBytes.
void PutReport(const Bytes& file);

// An answer being written: numbers and bytes appended in stream order.
class Answer {
 public:
  Answer& U32(std::uint32_t v);
  Answer& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
  Answer& U64(std::uint64_t v);
  Answer& Append(const void* data, std::size_t n);
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

}  // namespace teststream
