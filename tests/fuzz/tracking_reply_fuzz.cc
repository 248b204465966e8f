// Bytes from a tracking unit or server: scanned for a reply frame of the
// code in the first byte, and taken as the payload of each reply the client
// reads (the version text, a position, the three settings blocks, each
// decoded block written back).
#include <cstddef>
#include <cstdint>

#include "foundation/version_triple.h"
#include "tracking/TrackingHardwareNoltSettings.h"
#include "tracking/ZqbFrame.h"
#include "tracking/ZqbPayload.h"
#include "tracking/ZqbSettingsBlocks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t code = data[0];
  const std::uint8_t* bytes = data + 1;
  const std::size_t count = size - 1;
  thd_nolt::scanForReply(bytes, count, code);

  nolt::VersionTriple firmware = thd_nolt::parseVersionText(bytes, count);
  std::int32_t vehicle = 0;
  thd_nolt::decodePosition(bytes, count, &vehicle);

  thd_nolt::TrackingHardwareNoltSettings classic, compact, server;
  if (thd_nolt::decodeClassicSettings(classic, bytes, count)) {
    thd_nolt::encodeClassicSettings(classic, false, firmware);
    thd_nolt::encodeClassicSettings(classic, true, firmware);
  }
  if (thd_nolt::decodeCompactSettings(compact, bytes, count)) {
    thd_nolt::encodeCompactSettings(compact, false);
    thd_nolt::encodeCompactSettings(compact, true);
  }
  if (thd_nolt::decodeServerSettings(server, bytes, count)) thd_nolt::encodeServerSettings(server);
  return 0;
}
