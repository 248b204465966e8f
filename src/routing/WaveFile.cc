/*
 * Finds the format and the samples of a WAV file already held in memory, without allocating or
 * copying sample bytes. readWaveHeader steps from chunk to chunk, lets readFormat judge a "fmt "
 * body and stops at "data". It records the data size as written, so playableDataSize has to cut
 * that size to the bytes present before the samples are used.
 */
#include "routing/WaveFile.h"

#include <algorithm>
#include <cstring>

namespace sound {
namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr size_t kPlainFormatSize = 16;
constexpr size_t kExtensibleFormatSize = 40;
constexpr size_t kSubFormatOffset = 24;
// KSDATAFORMAT_SUBTYPE_PCM as stored: 00000001-0000-0010-8000-00aa00389b71.
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Built byte by byte, so `offset` needs no alignment; the caller must have checked that both bytes
// exist.
uint16_t wordAt(const uint8_t* bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

uint32_t u32At(const uint8_t* bytes, size_t offset) {
  return static_cast<uint32_t>(wordAt(bytes, offset)) | (static_cast<uint32_t>(wordAt(bytes, offset + 2)) << 16);
}

bool idAt(const uint8_t* bytes, size_t offset, const char* id) { return std::memcmp(bytes + offset, id, 4) == 0; }

// Reads a "fmt " chunk body of `size` bytes; false unless it is PCM.
bool readFormat(const uint8_t* body, size_t size, platform::WaveFormat& format) {
  if (size < kPlainFormatSize) return false;
  uint16_t tag = wordAt(body, 0);
  if (tag == kTagExtensible) {
    // The size test comes first: the sub-format comparison reads up to byte 24 + 16 = 40.
    if (size < kExtensibleFormatSize ||
        std::memcmp(body + kSubFormatOffset, kPcmSubFormat, sizeof kPcmSubFormat) != 0) {
      return false;
    }
  } else if (tag != kTagPcm) {
    return false;
  }
  format.formatTag = kTagPcm;
  format.channels = wordAt(body, 2);
  format.samplesPerSecond = u32At(body, 4);
  format.averageBytesPerSecond = u32At(body, 8);
  format.blockAlign = wordAt(body, 12);
  format.bitsPerSample = wordAt(body, 14);
  format.extraSize = 0;
  return true;
}

}  // namespace

bool readWaveHeader(const uint8_t* bytes, size_t size, WaveFileHeader& header) {
  constexpr size_t kRiffHeaderSize = 12;
  constexpr size_t kChunkHeaderSize = 8;
  if (size < kRiffHeaderSize || !idAt(bytes, 0, "RIFF") || !idAt(bytes, 8, "WAVE")) return false;
  bool haveFormat = false;
  size_t offset = kRiffHeaderSize;
  // `offset` never passes `size`, so the subtraction cannot wrap. A "fmt " chunk at 12 with size
  // 16 has its body at 20 and the next chunk at 36; with size 17 the next is at 38.
  while (size - offset >= kChunkHeaderSize) {
    uint32_t chunkSize = u32At(bytes, offset + 4);
    size_t body = offset + kChunkHeaderSize;
    if (idAt(bytes, offset, "data")) {
      if (!haveFormat) return false;
      header.dataOffset = body;
      header.dataSize = chunkSize;
      return true;
    }
    // Compared with the bytes left instead of added to `body`, so a huge chunk size cannot
    // overflow the sum.
    if (chunkSize > size - body) return false;
    if (idAt(bytes, offset, "fmt ")) {
      if (!readFormat(bytes + body, chunkSize, header.format)) return false;
      haveFormat = true;
    }
    // The pad byte of an odd size may be missing at the very end.
    offset = body + std::min<size_t>(size_t{chunkSize} + (chunkSize & 1), size - body);
  }
  return false;
}

uint32_t playableDataSize(const WaveFileHeader& header, size_t size) {
  // A file of 544 bytes with its samples at 44 and a written size of 1000 yields 500.
  size_t present = size > header.dataOffset ? size - header.dataOffset : 0;
  return static_cast<uint32_t>(std::min<size_t>(header.dataSize, present));
}

}  // namespace sound
