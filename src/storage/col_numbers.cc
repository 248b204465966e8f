// Integer, double and row-number column codecs.
#include <cstring>

#include "foundation/site_log.h"
#include "query_core/atom.h"
#include "query_core/storage_engine.h"
#include "query_core/tie_error.h"
#include "storage/helpers_ttr.h"
#include "storage/little_endian.h"

namespace tie_engine {

colTTR::~colTTR() = default;

void colTTRint::unpack(const std::uint8_t* record) { value_ = static_cast<std::int32_t>(le::load32(record + offset_)); }

void colTTRint::pack(std::uint8_t* record) { le::store32(record + offset_, static_cast<std::uint32_t>(value_)); }

// Writing runs getValue, then pack; reading runs unpack, then setValue. The member value carries
// the number between the two halves, so one codec object handles one record at a time.
void colTTRint::getValue(filedriver::FileDriver&, std::uint32_t&) { value_ = input_->lo; }

void colTTRint::setValue(filedriver::FileDriver&, std::uint32_t) { output_->setTyped(value_, atomType_); }

// The signed cast extends the sign: byte 0xFF reads as -1 here and as 255 in colTTRuchar.
void colTTRchar::unpack(const std::uint8_t* record) { value_ = static_cast<std::int8_t>(record[offset_]); }

// Only the low eight bits are stored: 300 becomes 44.
void colTTRchar::pack(std::uint8_t* record) { record[offset_] = static_cast<std::uint8_t>(value_); }

void colTTRuchar::unpack(const std::uint8_t* record) { value_ = record[offset_]; }

void colTTRuchar::pack(std::uint8_t* record) { record[offset_] = static_cast<std::uint8_t>(value_); }

void colTTRshort::unpack(const std::uint8_t* record) {
  // Sign-extended like the one-byte case: 0xFFFE gives -2, while colTTRushort gives 65534.
  value_ = static_cast<std::int16_t>(le::load16(record + offset_));
}

void colTTRshort::pack(std::uint8_t* record) { le::store16(record + offset_, static_cast<std::uint16_t>(value_)); }

void colTTRushort::unpack(const std::uint8_t* record) { value_ = le::load16(record + offset_); }

void colTTRushort::pack(std::uint8_t* record) { le::store16(record + offset_, static_cast<std::uint16_t>(value_)); }

void colTTRcompressed3byte::unpack(const std::uint8_t* record) {
  std::uint32_t bits = le::load16(record + offset_) | (std::uint32_t{record[offset_ + 2]} << 16);
  // Bit 23 is the sign of a signed 24-bit value and has to fill the top byte. The bytes FE FF FF
  // give 0xFFFFFE, which becomes 0xFFFFFFFE, or -2; as _uint24 the same bytes stay 16777214.
  if (atomType_ == tie::_int24 && bits > 0x7FFFFF) bits |= 0xFF000000u;
  value_ = static_cast<std::int32_t>(bits);
}

// Drops the top byte. For -2 that loses only copies of the sign bit, which unpack restores; values
// outside the 24-bit range do not come back the same.
void colTTRcompressed3byte::pack(std::uint8_t* record) {
  std::uint32_t bits = static_cast<std::uint32_t>(value_);
  le::store16(record + offset_, static_cast<std::uint16_t>(bits));
  record[offset_ + 2] = static_cast<std::uint8_t>(bits >> 16);
}

// The halves stay separate, low word first, just as the atom holds them, so no 64-bit arithmetic
// is needed.
void colTTRlonglong::unpack(const std::uint8_t* record) {
  low_ = static_cast<std::int32_t>(le::load32(record + offset_));
  high_ = static_cast<std::int32_t>(le::load32(record + offset_ + 4));
}

void colTTRlonglong::pack(std::uint8_t* record) {
  le::store32(record + offset_, static_cast<std::uint32_t>(low_));
  le::store32(record + offset_ + 4, static_cast<std::uint32_t>(high_));
}

void colTTRlonglong::getValue(filedriver::FileDriver&, std::uint32_t&) {
  low_ = input_->lo;
  high_ = input_->hi;
}

void colTTRlonglong::setValue(filedriver::FileDriver&, std::uint32_t) { output_->setPair(low_, high_, atomType_); }

void colTTRdouble::unpack(const std::uint8_t* record) {
  // Built from two little-endian words, so the record layout does not depend on the host's byte
  // order. For 1.0 the low word is 0 and the high word, at offset + 4, is 0x3FF00000.
  std::uint64_t bits = le::load32(record + offset_) | (std::uint64_t{le::load32(record + offset_ + 4)} << 32);
  std::memcpy(&value_, &bits, sizeof value_);
}

void colTTRdouble::pack(std::uint8_t* record) {
  std::uint64_t bits;
  std::memcpy(&bits, &value_, sizeof bits);
  le::store32(record + offset_, static_cast<std::uint32_t>(bits));
  le::store32(record + offset_ + 4, static_cast<std::uint32_t>(bits >> 32));
}

void colTTRdouble::getValue(filedriver::FileDriver&, std::uint32_t&) { value_ = input_->asDouble(); }

void colTTRdouble::setValue(filedriver::FileDriver&, std::uint32_t) { output_->setDouble(value_); }

// Nothing is stored for this column, so a given value is only checked. One that differs from the
// cursor's record number could not be read back and is refused; -1 compares as 4294967295.
void colTTRuniq::getValue(filedriver::FileDriver&, std::uint32_t&) {
  std::uint32_t given = static_cast<std::uint32_t>(input_->lo);
  std::uint32_t row = rows_->recordNumber();
  if (given != row) {
    NOLT_THROW(tie::tieError, "colTTRuniq::getValue supported input value (%u) differs from implicit row number (%u)",
               given, row);
  }
}

void colTTRuniq::setValue(filedriver::FileDriver&, std::uint32_t) {
  // Computed at the moment of the call, so the cursor must already stand on the record being read.
  output_->setTyped(static_cast<std::int32_t>(rows_->recordNumber()), atomType_);
}

}  // namespace tie_engine
