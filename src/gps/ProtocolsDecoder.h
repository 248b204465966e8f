// A decoder set: runs every registered line decoder over one device's
// receive buffer in one locked pass and removes the bytes they used.
//
// A pass removes the used ranges together with everything before the
// smallest done offset of the decoders (bytes no decoder will ever read),
// and empties a buffer that is still full after a pass that removed nothing
// (a line longer than the buffer can never finish), so a receiver sending
// bytes no decoder accepts cannot stop the source for good.
#ifndef AMBREL_GPS_PROTOCOLS_DECODER_H_
#define AMBREL_GPS_PROTOCOLS_DECODER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "foundation/synchronization/mutex.h"
#include "gps/Decoder.h"

namespace device {
class ADevice;
}

namespace protocol {

// Protocol name to the decoder's result of the pass (null: nothing).
using DecodeResults = std::map<std::string, const void*>;

class ProtocolsDecoder {
 public:
  // The device may be null and set later.
  explicit ProtocolsDecoder(device::ADevice* device);
  virtual ~ProtocolsDecoder();
  ProtocolsDecoder(const ProtocolsDecoder&) = delete;
  ProtocolsDecoder& operator=(const ProtocolsDecoder&) = delete;

  void setDevice(device::ADevice* device);
  // Registers `decoder` (not owned) under its protocol name; a second
  // decoder of a name already registered is not added.
  void addDecoder(ADecoder* decoder);

  // One pass: fills the buffer (timeout 0), runs the decoders in name order
  // and removes what they used. Every registered name is in the answer. A
  // decoder that throws ends the pass: the failure is logged, nothing is
  // removed and the results of the decoders before it are answered.
  DecodeResults decode();
  // A pass like decode over the bytes ready now, never waiting; nothing
  // (and no decoder run) when no byte was ready.
  std::optional<DecodeResults> decodeReady();

  // The device's writeAll (timeout 0); false without a device.
  bool write(const void* bytes, uint32_t length, uint32_t limit);

 private:
  enum class Fill { kWaiting, kReadyNow };
  // One pass after a fill of `fill`'s kind; nothing when a ready-now fill
  // found no byte on a device.
  std::optional<DecodeResults> pass(Fill fill);

  device::ADevice* device_;
  synchronization::Mutex deviceLock_;
  std::map<std::string, ADecoder*> decoders_;
  synchronization::Mutex decoderLock_;
};

// The set a serial reader thread makes.
class Protocols : public ProtocolsDecoder {
 public:
  using ProtocolsDecoder::ProtocolsDecoder;
};

}  // namespace protocol

#endif  // AMBREL_GPS_PROTOCOLS_DECODER_H_
