// Variable string column codecs: the record holds a 32-bit offset into the
// variable area and a 16-bit length in bytes; the variable area holds the
// scrambled characters without a terminator.
#include "foundation/filedriver/file_driver.h"
#include "foundation/site_log.h"
#include "query_core/atom.h"
#include "query_core/tie_error.h"
#include "storage/helpers_ttr.h"
#include "storage/little_endian.h"
#include "storage/string_masks.h"

namespace tie_engine {
namespace {

// Stores strings of varying length outside the record, which keeps just a 6-byte reference to
// them. On writing, getValue scrambles the text, appends it to the variable file and notes its
// offset and length, which pack then puts in the record. On reading, unpack fetches that pair and
// setValue uses it to seek, read and unscramble. So getValue must precede pack, and unpack must
// precede setValue. The limit here is the largest length the 16-bit field can hold.
constexpr std::size_t kMaxByteLength = 0xFFFF;

}  // namespace

void colTTRvar::unpack(const std::uint8_t* record) {
  varOffset_ = le::load32(record + offset_);
  byteLength_ = le::load16(record + offset_ + 4);
}

void colTTRvar::pack(std::uint8_t* record) {
  le::store32(record + offset_, varOffset_);
  le::store16(record + offset_ + 4, byteLength_);
}

// Nothing seeks here: the bytes go wherever the file stands, so the caller must keep
// runningPosition in step with the file. If it is 100 and 6 bytes are appended, the record gets
// offset 100 and the next value starts at 106.
void colTTRvar::appendBytes(const std::string& scrambled, filedriver::FileDriver& variableFile,
                            std::uint32_t& runningPosition, const char* className) {
  varOffset_ = runningPosition;
  // The cast loses nothing because both getValue methods reject longer texts first.
  byteLength_ = static_cast<std::uint16_t>(scrambled.size());
  runningPosition += byteLength_;
  // An empty value still gets a valid offset, with length 0, but writes nothing.
  if (scrambled.empty()) return;
  if (variableFile.write(scrambled.data(), byteLength_) != byteLength_) {
    NOLT_THROW(tie::tieError, "%s::getValue cannot compose", className);
  }
}

void colTTRvar::readBytes(std::uint32_t count, filedriver::FileDriver& relationFile,
                          std::uint32_t variableAreaStart, const char* className) {
  // Stored offsets count from the start of the variable area, not of the file.
  std::uint32_t at = variableAreaStart + varOffset_;
  if (relationFile.seek(static_cast<std::int32_t>(at), filedriver::kFromBeginning) == filedriver::kFailed) {
    NOLT_THROW(tie::tieError, "%s::setValue cannot seek", className);
  }
  bytes_.resize(count);
  if (relationFile.read(bytes_.data(), count) != count) {
    NOLT_THROW(tie::tieError, "%s::setValue cannot parse", className);
  }
}

void colTTRstringVar::getValue(filedriver::FileDriver& variableFile, std::uint32_t& runningPosition) {
  const std::string& text = input_->str;
  if (text.size() > kMaxByteLength) {
    NOLT_THROW(tie::tieError, "colTTRstringVar::getValue length of variable string exceeds 'unsigned short' limit");
  }
  bytes_.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) bytes_[i] = static_cast<char>(text[i] ^ kNarrowStringMask);
  appendBytes(bytes_, variableFile, runningPosition, "colTTRstringVar");
}

void colTTRstringVar::setValue(filedriver::FileDriver& relationFile, std::uint32_t variableAreaStart) {
  std::string text;
  // An empty value needs no file access, and output_ still receives an empty string.
  if (byteLength_ != 0) {
    readBytes(byteLength_, relationFile, variableAreaStart, "colTTRstringVar");
    text.resize(byteLength_);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(bytes_[i] ^ kNarrowStringMask);
  }
  output_->setString(std::move(text));
}

void colTTRwstringVar::getValue(filedriver::FileDriver& variableFile, std::uint32_t& runningPosition) {
  const std::u16string& text = input_->wstr;
  // The limit is in bytes, so at most 32767 units (65534 bytes) pass.
  if (text.size() * 2 > kMaxByteLength) {
    NOLT_THROW(tie::tieError, "%s::getValue length of variable string exceeds 'unsigned short' limit", className_);
  }
  bytes_.resize(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    le::store16(reinterpret_cast<std::uint8_t*>(bytes_.data()) + 2 * i,
                static_cast<std::uint16_t>(text[i] ^ kWideStringMask));
  }
  appendBytes(bytes_, variableFile, runningPosition, className_);
}

void colTTRwstringVar::setValue(filedriver::FileDriver& relationFile, std::uint32_t variableAreaStart) {
  std::u16string text;
  // Halving drops an odd last byte: a stored length of 7 gives 3 units, and 6 bytes are read.
  std::uint32_t units = byteLength_ / 2;
  if (units != 0) {
    readBytes(units * 2, relationFile, variableAreaStart, className_);
    text.resize(units);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(bytes_.data());
    for (std::uint32_t i = 0; i < units; ++i) {
      text[i] = static_cast<char16_t>(le::load16(bytes + 2 * i) ^ kWideStringMask);
    }
  }
  output_->setWstring(std::move(text));
}

}  // namespace tie_engine
