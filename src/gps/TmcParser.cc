/*
 * Decodes groups bit by bit into messages and keeps the state that spans several groups. onGroup()
 * splits the stream: system groups set tableId_, while message groups pass a repetition filter, a
 * map of counts and a queue of expiry times over the same keys, before one of the three decode
 * methods takes them. A single group fills message_ directly; a first group opens assembling_, and
 * subsequent ones append to chunks_ until their countdown reaches 0. Only then are the chunks
 * split into labelled fields and the result copied to message_.
 */
#include "gps/TmcParser.h"

#include <cstdarg>
#include <tuple>

#include "foundation/logger.h"
#include "platform/format.h"

namespace rdstmc {

namespace {

constexpr uint16_t kGroupTypeMask = 0xF800;
constexpr uint16_t kGroup8A = 0x8000;
// Keeps the group type, the version and the low five bits; the bits between them vary and are
// ignored. The low bits 0x10 name group 8A: type 8 times 2, plus 0 for version A.
constexpr uint16_t kSystemGroupMask = 0xF81F;
constexpr uint16_t kSystemGroupFor8A = 0x3010;
constexpr uint16_t kAlertCIds[] = {0xCD46, 0x0D45};
constexpr int kRepetitionSeconds = 60;
constexpr int kChunkBits = 28;

// Value bits per label; 0 a separator, -1 the end of the data.
constexpr int kLabelLengths[16] = {3, 3, 5, 5, 5, 8, 8, 8, 8, 11, 16, 16, 16, 16, 0, -1};

bool earlier(const nolt::PackedDateTime& a, const nolt::PackedDateTime& b) {
  return a.date != b.date ? a.date < b.date : a.time < b.time;
}

// Reads the chunks' bits as one stream, each chunk from bit 27 down.
class BitReader {
 public:
  explicit BitReader(const std::vector<uint32_t>& chunks) : chunks_(chunks) {}
  // read() does not check for the end, so a caller has to compare its count with left() first.
  size_t left() const { return chunks_.size() * kChunkBits - position_; }
  uint32_t read(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++position_) {
      // A field may cross chunks: two label 9 fields take 2 * (4 + 11) = 30 bits, so the second
      // ends 2 bits into the next chunk.
      uint32_t chunk = chunks_[position_ / kChunkBits];
      int bit = kChunkBits - 1 - static_cast<int>(position_ % kChunkBits);
      value = (value << 1) | ((chunk >> bit) & 1);
    }
    return value;
  }

 private:
  const std::vector<uint32_t>& chunks_;
  size_t position_ = 0;
};

}  // namespace

bool TmcParser::Key::operator<(const Key& other) const {
  return std::tie(d, c, b) < std::tie(other.d, other.c, other.b);
}

std::string tmcChunkBits(uint32_t chunk) {
  std::string text;
  for (int bit = kChunkBits - 1; bit >= 0; --bit) {
    text += ((chunk >> bit) & 1) != 0 ? '1' : '0';
    if (bit % 4 == 0) text += ' ';
  }
  return text;
}

TmcDecodedMessage TmcParser::takeMessage() {
  TmcDecodedMessage copy = message_;
  message_.complete = 0;
  return copy;
}

void TmcParser::warn(const char16_t* format, ...) {
  if (!diagnostics_) return;
  va_list args;
  va_start(args, format);
  std::u16string text = platform::vformatWide(format, args);
  va_end(args);
  logWarning(Logger::instance(), false, u"%ls", text.c_str());
}

void TmcParser::onGroup(const RdsGroup& group) {
  message_.complete = 0;
  if ((group.b & kGroupTypeMask) != kGroup8A) {
    checkSystemGroup(group);
    return;
  }
  if ((group.b & 0x10) != 0) return;  // tuning information
  warn(u"B=%08X C=%08X D=%08X unfiltered", group.b, group.c, group.d);
  nolt::PackedDateTime now = nolt::PackedDateTime::nowLocal();
  collectExpired(now);
  Key key{group.b, group.c, group.d};
  // try_emplace leaves an existing count alone. The first reception stores 1 and waits, the second
  // reads 1 and goes on, and a third reads 2 and is dropped, until the entry lapses and counting
  // starts again.
  auto [entry, inserted] = repetition_.try_emplace(key, 1);
  if (inserted) {
    fifo_.push_back(Expiry{key, now.addSeconds(kRepetitionSeconds)});
    return;
  }
  int receptions = entry->second++;
  if (receptions > 1) return;
  if (tableId_ == "???") return;
  if ((group.b & 0x08) != 0) {
    decodeSingle(group);
  } else if ((group.c & 0x8000) != 0) {
    decodeFirst(group);
  } else {
    decodeSubsequent(group);
  }
}

void TmcParser::checkSystemGroup(const RdsGroup& group) {
  if ((group.b & kSystemGroupMask) != kSystemGroupFor8A) return;
  if (group.d != kAlertCIds[0] && group.d != kAlertCIds[1]) return;
  if ((group.c & 0xC000) != 0) return;  // variant 0 only
  // Block A 0xD318 and block C 0x0040 give "D01": the top four bits of A as a hex digit, then six
  // bits of C as two decimal digits. The id later becomes part of the table's file names.
  tableId_ = platform::formatNarrow("%1X%02u", (group.a >> 12) & 0x0F, (group.c >> 6) & 0x3F);
}

void TmcParser::collectExpired(const nolt::PackedDateTime& now) {
  // Entries are queued with the same 60 seconds, so the front is the oldest and the loop can stop
  // at the first one still valid. Repeats do not extend the time.
  while (!fifo_.empty() && earlier(fifo_.front().time, now)) {
    repetition_.erase(fifo_.front().key);
    fifo_.pop_front();
    warn(u"garbage collection _repetition.size=%u _fifo.size=%u", static_cast<unsigned>(repetition_.size()),
         static_cast<unsigned>(fifo_.size()));
  }
}

void TmcParser::setPrimary(const RdsGroup& group, TmcDecodedMessage& message) const {
  message.locationTableId = tableId_;
  // For C = 0x5865 this gives direction 1, extent 3 and event 101.
  message.direction = (group.c >> 14) & 1;
  message.extent = (group.c >> 11) & 7;
  message.event = group.c & 0x7FF;
  message.location = group.d;
}

// A single group stands alone: it leaves a multi-group message being
// assembled as it is.
void TmcParser::decodeSingle(const RdsGroup& group) {
  warn(u"MULTI SINGLE");
  setPrimary(group, message_);
  // message_ is reused, so the fields of an earlier multi-group message would otherwise remain.
  message_.optionalFields.clear();
  message_.duration = group.b & 7;
  message_.diversion = group.c >> 15;
  message_.complete = 1;
}

void TmcParser::decodeFirst(const RdsGroup& group) {
  warn(u"MULTI FIRST");
  // Starting over discards a message that is still being assembled.
  chunks_.clear();
  continuityIndex_ = group.b & 7;
  setPrimary(group, assembling_);
  assembling_.duration = kTmcMultiGroupDuration;
  assembling_.diversion = kTmcMultiGroupDiversion;
}

void TmcParser::decodeSubsequent(const RdsGroup& group) {
  warn(u"MULTI SUBSEQ");
  uint16_t ci = group.b & 7;
  // Index 0 is the idle mark, so a group carrying it is ignored. A group with another index leaves
  // the running assembly as it is.
  if (ci == 0 || ci != continuityIndex_) return;
  // The number of groups still to come. A five-group message counts 3, 2, 1, 0 here; a 1 straight
  // after the 3 means that a group is missing.
  uint16_t gsi = (group.c >> 12) & 3;
  bool secondGroup = (group.c & 0x4000) != 0;
  // After the first group only its second group is in sequence; after
  // that, each group has one group fewer still to come than the one before.
  bool inSequence = chunks_.empty() ? secondGroup : !secondGroup && gsi + 1 == lastSequenceIndicator_;
  if (!inSequence || chunks_.size() == kMaxChunks) {
    // A group was lost or came late: the message is dropped whole rather
    // than completed without its fields.
    continuityIndex_ = 0;
    chunks_.clear();
    return;
  }
  lastSequenceIndicator_ = gsi;
  // Twelve bits of C above the sixteen of D make up the 28 that BitReader expects.
  uint32_t chunk = (static_cast<uint32_t>(group.c & 0x0FFF) << 16) | group.d;
  // Tested here as well as in warn(), because the bit text would otherwise be built only to be
  // thrown away.
  if (diagnostics_) {
    warn(u"B=%08X C=%08X D=%08X  %u : %07X : %hs", group.b, group.c, group.d, ci, chunk, tmcChunkBits(chunk).c_str());
  }
  chunks_.push_back(chunk);
  if (gsi != 0) return;
  message_ = assembling_;
  message_.optionalFields = splitChunks(chunks_);
  message_.complete = 1;
  continuityIndex_ = 0;
  chunks_.clear();
}

std::vector<std::pair<int, int>> TmcParser::splitChunks(const std::vector<uint32_t>& chunks) {
  std::vector<std::pair<int, int>> fields;
  BitReader bits(chunks);
  while (bits.left() >= 4) {
    int label = static_cast<int>(bits.read(4));
    int length = kLabelLengths[label];
    if (length < 0) break;
    fields.emplace_back(label, 0);
    if (length == 0) continue;
    if (bits.left() < static_cast<size_t>(length)) break;  // value cut off: it stays 0
    int value = static_cast<int>(bits.read(length));
    if (value == 0 && label == 0) {
      fields.pop_back();  // the rest is zero fill
      break;
    }
    fields.back().second = value;
  }
  return fields;
}

}  // namespace rdstmc
