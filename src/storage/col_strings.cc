// Fixed-width string column codecs: the field holds the scrambled characters,
// with a zero after a value shorter than the field.
#include <algorithm>

#include "foundation/site_log.h"
#include "query_core/atom.h"
#include "query_core/tie_error.h"
#include "storage/helpers_ttr.h"
#include "storage/little_endian.h"
#include "storage/string_masks.h"

namespace tie_engine {

// Moves a string between input_ or output_ and a fixed field of a record, by way of a buffer that
// outlives each call. On writing, getValue checks and copies the text into the buffer, then pack
// scrambles it into the record; on reading, unpack fills the buffer from the record, then setValue
// hands the text on. Each pair must run in that order, since a codec holds one value at a time.
// Scrambling is an XOR with a mask, so applying the same mask again undoes it.
colTTRstring::colTTRstring(std::uint32_t offset, std::uint32_t width)
    : colTTR(offset), width_(width), buffer_(std::size_t{width} + 1, '\0') {}

void colTTRstring::getValue(filedriver::FileDriver&, std::uint32_t&) {
  const std::string& text = input_->str;
  // The buffer is one longer than the field, so a text may fill the field exactly: with width 4, 4
  // characters pass and 5 throw.
  if (text.size() >= buffer_.size()) {
    NOLT_THROW(tie::tieError, "colTTRstring::getValue value exceeding (%u >= %u)",
               static_cast<unsigned>(text.size()), static_cast<unsigned>(buffer_.size()));
  }
  // Clears the tail as well, or a short value would keep the end of a longer one before it: "ab"
  // after "wxyz" must not pack as "abyz".
  std::fill(std::copy(text.begin(), text.end(), buffer_.begin()), buffer_.end(), '\0');
}

void colTTRstring::pack(std::uint8_t* record) {
  for (std::uint32_t i = 0; i < width_; ++i) {
    record[offset_ + i] = static_cast<std::uint8_t>(buffer_[i]) ^ kNarrowStringMask;
  }
}

void colTTRstring::unpack(const std::uint8_t* record) {
  for (std::uint32_t i = 0; i < width_; ++i) {
    buffer_[i] = static_cast<char>(record[offset_ + i] ^ kNarrowStringMask);
  }
}

void colTTRstring::setValue(filedriver::FileDriver&, std::uint32_t) {
  // unpack never touches the buffer's last character, which stays zero and ends a value that fills
  // the whole field. A zero inside the value cuts it there.
  output_->setString(std::string(buffer_.c_str()));
}

colTTRwstring::colTTRwstring(std::uint32_t offset, std::uint32_t width)
    : colTTRwstring(offset, width, width / 2 + 1, "colTTRwstring") {}

colTTRwstring::colTTRwstring(std::uint32_t offset, std::uint32_t width, std::size_t capacity,
                             const char* className)
    : colTTR(offset), units_(width / 2), buffer_(capacity, u'\0'), className_(className) {}

// Without the spare unit, getValue's check keeps room for a zero inside the field: at width 10
// this codec takes at most 4 units, its base class 5.
colTTRwstringInd::colTTRwstringInd(std::uint32_t offset, std::uint32_t width)
    : colTTRwstring(offset, width, width / 2, "colTTRwstringInd") {}

void colTTRwstring::getValue(filedriver::FileDriver&, std::uint32_t&) {
  const std::u16string& text = input_->wstr;
  if (text.size() >= buffer_.size()) {
    NOLT_THROW(tie::tieError, "%s::getValue value exceeding (%u >= %u)", className_,
               static_cast<unsigned>(text.size()), static_cast<unsigned>(buffer_.size()));
  }
  std::fill(std::copy(text.begin(), text.end(), buffer_.begin()), buffer_.end(), u'\0');
}

void colTTRwstring::pack(std::uint8_t* record) {
  for (std::uint32_t i = 0; i < units_; ++i) {
    le::store16(record + offset_ + 2 * i, static_cast<std::uint16_t>(buffer_[i] ^ kWideStringMask));
  }
}

void colTTRwstring::unpack(const std::uint8_t* record) {
  for (std::uint32_t i = 0; i < units_; ++i) {
    buffer_[i] = static_cast<char16_t>(le::load16(record + offset_ + 2 * i) ^ kWideStringMask);
  }
}

// The search stops at units_ because the buffer need not hold a zero unit past the field.
void colTTRwstring::setValue(filedriver::FileDriver&, std::uint32_t) {
  // A field without a zero unit ends at the field's end.
  auto end = std::find(buffer_.begin(), buffer_.begin() + units_, u'\0');
  output_->assignWstring(std::u16string_view(buffer_.data(), static_cast<std::size_t>(end - buffer_.begin())));
}

}  // namespace tie_engine
