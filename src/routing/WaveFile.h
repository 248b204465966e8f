// The WAV files of the voices: the canonical 44-byte header followed by the
// sample data. Only these header fields are read; the RIFF, WAVE, fmt and
// data tags and the chunk sizes at 4 and 16 are not looked at.
//
//   offset  size  field
//   20      u16   format tag
//   22      u16   channels
//   24      u32   samples per second
//   28      u32   average bytes per second
//   32      u16   block alignment
//   34      u16   bits per sample
//   40      u32   data size: the number of sample bytes
//   44      ...   sample data
#ifndef AMBREL_ROUTING_WAVEFILE_H_
#define AMBREL_ROUTING_WAVEFILE_H_

#include <cstddef>
#include <cstdint>

#include "platform/audio/wave_out.h"

namespace sound {

constexpr size_t kWaveHeaderSize = 44;

struct WaveFileHeader {
  platform::WaveFormat format;  // without extra format bytes
  uint32_t dataSize = 0;        // as written; may exceed the bytes present
};

// Reads the header at the start of the `size` bytes of a file; false when
// they are fewer than kWaveHeaderSize.
bool readWaveHeader(const uint8_t* bytes, size_t size, WaveFileHeader& header);

// The sample bytes a file of `size` bytes holds: the data size, cut to the
// bytes that follow the header.
uint32_t playableDataSize(const WaveFileHeader& header, size_t size);

}  // namespace sound

#endif  // AMBREL_ROUTING_WAVEFILE_H_
