/*
 * Encodes test answers in a fixed byte form on stdout, so that another build reading the same
 * stream can compare them: numbers go out as little-endian 32-bit words, and a byte string goes
 * out as its length followed by its bytes. Answer collects that same encoding in memory instead of
 * writing it.
 */
#include "support/result_stream.h"

#include <cstdio>
#include <string>

#include "bitmap/map_report.h"

namespace teststream {

void PutU32(std::uint32_t v) {
  // Shifting and truncating gives little-endian order whatever the host's byte order.
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, stdout);
}

void PutBytes(const void* data, std::size_t n) {
  PutU32(static_cast<std::uint32_t>(n));
  std::fwrite(data, 1, n, stdout);
}

void PutReport(const Bytes& file) {
  // The first call, with no buffer, only gives the report's length n. The second fills a buffer of
  // n + 1 characters, and only the n report bytes are written out.
  const std::size_t n = gridseek::DescribeMap(file, nullptr, 0);
  std::string text(n + 1, '\0');
  gridseek::DescribeMap(file, text.data(), text.size());
  PutBytes(text.data(), n);
}

Answer& Answer::U32(std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
  return *this;
}

Answer& Answer::U64(std::uint64_t v) {
  // Low word first, so a 64-bit value reads as two little-endian 32-bit words.
  U32(static_cast<std::uint32_t>(v));
  return U32(static_cast<std::uint32_t>(v >> 32));
}

Answer& Answer::Append(const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + n);
  return *this;
}

}  // namespace teststream
