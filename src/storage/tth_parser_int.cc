/*
 * Turns payload bytes into column values and back, for integers and for strings coded with a
 * codec. Integer columns lie at offsets that follow from the column types alone, so reading and
 * writing step through them with the same sizes. String codes have no such offsets: each begins at
 * the bit where the one before it ended, so a row is handled from its first column on. The string
 * parser's two byte sizes start at 0 and must be set before a row is read.
 */
#include "storage/tth_parser_int.h"

#include <algorithm>

#include "foundation/exception.h"
#include "foundation/site_log.h"
#include "storage/compress.h"

namespace tie_engine {
namespace {

// The largest value a column type accepts when written, and the name its
// range error carries; tth_uint and unknown types have no limit.
struct Range {
  std::uint32_t largest;
  const char* error;
};

// Null makes payloadWrite skip the check. The limits of tth_char, tth_short and tth_int stop at
// half of what their bytes could hold, so a negative number passed as unsigned is refused: -1
// arrives as 4294967295.
const Range* rangeOf(std::uint8_t type) {
  static const Range kChar{127, "TthFile::payloadWrite tth_char exceeds"};
  static const Range kUchar{255, "TthFile::payloadWrite tth_uchar exceeds"};
  static const Range kShort{32767, "TthFile::payloadWrite tth_short exceeds"};
  static const Range kUshort{65535, "TthFile::payloadWrite tth_ushort exceeds"};
  static const Range k3uchar{16777215, "TthFile::payloadWrite tth_3uchar exceeds"};
  static const Range kInt{2147483647, "TthFile::payloadWrite tth_int exceeds"};
  switch (type) {
    case tth_char:
      return &kChar;
    case tth_uchar:
      return &kUchar;
    case tth_short:
      return &kShort;
    case tth_ushort:
      return &kUshort;
    case tth_3uchar:
      return &k3uchar;
    case tth_int:
      return &kInt;
    default:
      return nullptr;
  }
}

}  // namespace

// Relies on the numeric order of the type codes: type 5 falls in the gap between tth_ushort and
// tth_3uchar and is refused.
bool TthParserInt::isValidType(std::uint8_t type) { return (type >= tth_char && type <= tth_ushort) || (type >= tth_3uchar && type <= tth_uint); }

std::uint32_t TthParserInt::payloadSize(const TthColumns& data) {
  std::uint32_t size = 0;
  for (const TthColumn& column : data) size += tthFieldSize(column.type);
  return size;
}

std::vector<std::uint32_t> TthParserInt::payloadRead(const TthColumns& data, std::span<const std::uint8_t> payload) {
  // One check covers the whole row, so the loop below can index without testing. Bytes beyond the
  // last column are ignored.
  if (payload.size() < payloadSize(data)) NOLT_THROW(nolt::exception, "TthParserInt::payloadRead payload too short");
  std::vector<std::uint32_t> values;
  values.reserve(data.size());
  std::size_t at = 0;
  for (const TthColumn& column : data) {
    std::uint32_t size = tthFieldSize(column.type);
    std::uint32_t value = 0;
    // Byte b lands at bit 8 * b: a two-byte column holding 0x34, 0x12 gives 0x1234, which is 4660.
    for (std::uint32_t b = 0; b < size; ++b) value |= std::uint32_t{payload[at + b]} << (8 * b);
    values.push_back(value);
    at += size;
  }
  return values;
}

void TthParserInt::payloadWrite(const TthColumns& data, const std::vector<std::uint32_t>& values,
                                std::span<std::uint8_t> destination) {
  if (values.size() != data.size()) NOLT_THROW(nolt::exception, "TthFile::payloadWrite wrong number of values");
  if (destination.size() < payloadSize(data)) NOLT_THROW(nolt::exception, "TthFile::payloadWrite destination too short");
  std::size_t at = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const Range* range = rangeOf(data[i].type);
    // The check runs column by column, so a throw here leaves the earlier columns already stored
    // in the destination.
    if (range != nullptr && values[i] > range->largest) NOLT_THROW(nolt::exception, range->error);
    std::uint32_t size = tthFieldSize(data[i].type);
    for (std::uint32_t b = 0; b < size; ++b) destination[at + b] = static_cast<std::uint8_t>(values[i] >> (8 * b));
    at += size;
  }
}

void TthParserWstringCompress::takeHeader(const TthHeader& header) {
  setPayloadSizes(header.itemPayloadSize, header.worstPayloadSize);
}

void TthParserWstringCompress::setPayloadSizes(std::uint16_t itemSize, std::uint16_t worstSize) {
  itemSize_ = itemSize;
  worstSize_ = worstSize;
}

// Unlike the integer parser's, this size is fixed by the header, and the columns have no say in
// it.
std::uint32_t TthParserWstringCompress::itemPayloadSize(const TthColumns& data) const {
  (void)data;
  return itemSize_;
}

std::uint32_t TthParserWstringCompress::worstPayloadSize(const TthColumns& data) const {
  (void)data;
  return worstSize_;
}

std::vector<std::u16string> TthParserWstringCompress::readKey(const TthColumns& data,
                                                              std::span<const std::uint8_t> payload) const {
  return decodeRow(data, payload, itemSize_);
}

std::vector<std::u16string> TthParserWstringCompress::readData(const TthColumns& data,
                                                               std::span<const std::uint8_t> payload) const {
  return decodeRow(data, payload, worstSize_);
}

std::vector<std::u16string> TthParserWstringCompress::decodeRow(const TthColumns& data,
                                                                std::span<const std::uint8_t> payload,
                                                                std::uint32_t size) const {
  // Works on a copy, because the payload is read-only and its bytes must be reordered before
  // decoding. Taking the smaller size keeps the copy inside a payload shorter than the header's
  // size.
  CodeBuffer buffer(payload.begin(), payload.begin() + std::min<std::size_t>(size, payload.size()));
  prepareCodeBuffer(buffer);
  std::vector<std::u16string> values;
  values.reserve(data.size());
  std::uint32_t position = 0;
  // The position carries over from one call to the next, so the number of columns decides how many
  // codes are read, and none can be skipped.
  for (std::size_t i = 0; i < data.size(); ++i) values.push_back(codec_->decode(buffer, position));
  return values;
}

void TthParserWstringCompress::composeRow(const TthColumns& data, const std::vector<std::u16string>& values,
                                          std::span<std::uint8_t> destination) const {
  (void)data;
  CodeBuffer buffer;
  std::uint32_t position = 0;
  for (const std::u16string& value : values) codec_->encode(buffer, value, position);
  finishCodeBuffer(buffer, position);
  // Tested only now because the length of the codes is not known until all values are encoded.
  // Nothing has been written to the destination if this throws.
  if (buffer.size() > destination.size()) {
    NOLT_THROW(nolt::exception, "TthParserWstringCompress::composeRow payload exceeds %u bytes",
               static_cast<unsigned>(destination.size()));
  }
  // Destination bytes after the codes keep what they held before.
  std::copy(buffer.begin(), buffer.end(), destination.begin());
}

}  // namespace tie_engine
