// The WAV files of the voices: a RIFF file of form "WAVE" whose chunks are
// walked in order, each an id of four bytes, a little-endian u32 size and
// that many bytes, followed by a pad byte when the size is odd. Two matter:
//
//   "fmt " (16 bytes or more)     "data"
//   0   u16  format tag           the sample bytes, played as one buffer;
//   2   u16  channels             a size past the end of the file keeps
//   4   u32  samples per second   the bytes that are there
//   8   u32  average bytes per second
//   12  u16  block alignment
//   14  u16  bits per sample
//   16  u16  extra size    } WAVE_FORMAT_EXTENSIBLE (tag 0xFFFE) only,
//   24  16 bytes sub-format } 40 bytes or more
//
// Others ("LIST", "fact", ...) are skipped. Only PCM plays: tag 1, or tag
// 0xFFFE with the PCM sub-format, which is then played as tag 1.
#ifndef AMBREL_ROUTING_WAVEFILE_H_
#define AMBREL_ROUTING_WAVEFILE_H_

#include <cstddef>
#include <cstdint>

#include "platform/audio/wave_out.h"

namespace sound {

struct WaveFileHeader {
  platform::WaveFormat format;  // tag 1, without extra format bytes
  size_t dataOffset = 0;        // of the first sample byte
  uint32_t dataSize = 0;        // as written; may exceed the bytes present
};

// Reads the format and finds the samples in the `size` bytes of a file;
// false when it is no RIFF/WAVE file, has no PCM "fmt " chunk before its
// "data" chunk, or a chunk before "data" runs past the end.
bool readWaveHeader(const uint8_t* bytes, size_t size, WaveFileHeader& header);

// The sample bytes a file of `size` bytes holds: the data size, cut to the
// bytes that follow the data chunk's header.
uint32_t playableDataSize(const WaveFileHeader& header, size_t size);

}  // namespace sound

#endif  // AMBREL_ROUTING_WAVEFILE_H_
