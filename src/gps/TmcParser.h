// rdstmc::TmcParser: turns the RDS groups of a TMC station into decoded
// ALERT-C messages (ISO 14819-1). It learns the station's location table
// from the system groups (3A), drops tuning groups, acts on a message group
// (8A) only at its second identical reception within 60 s, and assembles
// single-group and multi-group messages. A multi-group message completes
// only with every group in sequence; a lost or late group drops it whole.
// It never looks at what the event
// and location codes mean. No thread, no timer: the owner hands it every
// group and takes each finished message before the next group.
#ifndef AMBREL_GPS_TMC_PARSER_H_
#define AMBREL_GPS_TMC_PARSER_H_

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/packed_date_time.h"
#include "gps/RdsGroup.h"
#include "gps/TmcDecodedMessage.h"

namespace rdstmc {

class TmcParser {
 public:
  TmcParser() = default;
  virtual ~TmcParser() = default;

  // Takes one group; completes at most one message. A message not taken
  // before the next group is lost.
  void onGroup(const RdsGroup& group);
  // True while a finished message waits to be taken.
  bool hasMessage() const { return message_.complete != 0; }
  // A copy of the finished message; clears the waiting flag.
  TmcDecodedMessage takeMessage();

  // The warning lines that trace every message group flood the log, so
  // they are written only when switched on (off by default).
  void setDiagnostics(bool on) { diagnostics_ = on; }

  // The table id the station announced, "???" until then.
  const std::string& locationTableId() const { return tableId_; }

  // Subsequent groups a multi-group message may carry (ALERT-C's largest
  // message has five groups).
  static constexpr size_t kMaxChunks = 4;

 private:
  // The blocks that make two receptions the same; ordered by D, C, then B.
  struct Key {
    uint16_t b;
    uint16_t c;
    uint16_t d;
    bool operator<(const Key& other) const;
  };
  struct Expiry {
    Key key;
    nolt::PackedDateTime time;
  };

  void checkSystemGroup(const RdsGroup& group);
  void collectExpired(const nolt::PackedDateTime& now);
  void decodeSingle(const RdsGroup& group);
  void decodeFirst(const RdsGroup& group);
  void decodeSubsequent(const RdsGroup& group);
  void setPrimary(const RdsGroup& group, TmcDecodedMessage& message) const;
  // The (label, value) fields of the free-format bits, chunk after chunk.
  static std::vector<std::pair<int, int>> splitChunks(const std::vector<uint32_t>& chunks);
  void warn(const char16_t* format, ...);

  // The finished message waiting to be taken.
  TmcDecodedMessage message_;
  // The multi-group message being assembled, apart from single groups.
  TmcDecodedMessage assembling_;
  // 0 while no multi-group message is being assembled.
  uint16_t continuityIndex_ = 0;
  uint16_t lastSequenceIndicator_ = 0;
  std::vector<uint32_t> chunks_;
  std::map<Key, int> repetition_;
  std::string tableId_ = "???";
  std::deque<Expiry> fifo_;
  bool diagnostics_ = false;
};

// The 28 bits of a free-format chunk as "1"/"0", most significant first,
// a blank after every fourth.
std::string tmcChunkBits(uint32_t chunk);

}  // namespace rdstmc

#endif  // AMBREL_GPS_TMC_PARSER_H_
