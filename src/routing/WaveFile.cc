#include "routing/WaveFile.h"

#include <algorithm>

namespace sound {
namespace {

uint16_t u16At(const uint8_t* bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

uint32_t u32At(const uint8_t* bytes, size_t offset) {
  return static_cast<uint32_t>(u16At(bytes, offset)) | (static_cast<uint32_t>(u16At(bytes, offset + 2)) << 16);
}

}  // namespace

bool readWaveHeader(const uint8_t* bytes, size_t size, WaveFileHeader& header) {
  if (size < kWaveHeaderSize) return false;
  header.format.formatTag = u16At(bytes, 20);
  header.format.channels = u16At(bytes, 22);
  header.format.samplesPerSecond = u32At(bytes, 24);
  header.format.averageBytesPerSecond = u32At(bytes, 28);
  header.format.blockAlign = u16At(bytes, 32);
  header.format.bitsPerSample = u16At(bytes, 34);
  header.format.extraSize = 0;
  header.dataSize = u32At(bytes, 40);
  return true;
}

uint32_t playableDataSize(const WaveFileHeader& header, size_t size) {
  size_t present = size > kWaveHeaderSize ? size - kWaveHeaderSize : 0;
  return static_cast<uint32_t>(std::min<size_t>(header.dataSize, present));
}

}  // namespace sound
