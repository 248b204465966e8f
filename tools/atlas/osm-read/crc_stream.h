// The CRC-32 (zlib's) of the data read, taken as one stream of bytes:
// numbers as 8-byte little-endian integers, texts as their UTF-8 bytes. The
// bytes are gathered and taken in large pieces.
#ifndef AMBREL_TOOLS_ATLAS_OSM_READ_CRC_STREAM_H
#define AMBREL_TOOLS_ATLAS_OSM_READ_CRC_STREAM_H

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <zlib.h>

namespace osmread {

class CrcStream {
 public:
  void number(std::int64_t value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);  // little-endian on the machines this runs on
    pending_.append(bytes, sizeof bytes);
    if (pending_.size() >= kPiece) take();
  }

  void text(std::string_view text) {
    pending_.append(text);
    if (pending_.size() >= kPiece) take();
  }

  std::uint32_t value() {
    take();
    return static_cast<std::uint32_t>(crc_);
  }

 private:
  static constexpr std::size_t kPiece = 1 << 20;

  void take() {
    crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(pending_.data()), static_cast<uInt>(pending_.size()));
    pending_.clear();
  }

  uLong crc_ = 0;
  std::string pending_;
};

}  // namespace osmread

#endif
