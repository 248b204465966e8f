// The payload parsers of the hashed TTH files (see tie_driver/tth_items.h for
// the contract the file templates rely on): integer payloads, packed column
// by column, and wide-string payloads coded with a text codec.
#ifndef AMBREL_STORAGE_TTH_PARSER_INT_H_
#define AMBREL_STORAGE_TTH_PARSER_INT_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tie_driver/tth_format.h"

namespace tie_engine {

class ACompress;

// Payloads of unsigned integers: each data column's value in its type's bytes
// (tthFieldSize), little-endian, in column order.
class TthParserInt {
 public:
  // Types 1 to 4 and 6 to 8.
  static bool isValidType(std::uint8_t type);
  // The sum of the columns' byte sizes; a column of an unknown type counts 0.
  static std::uint32_t payloadSize(const TthColumns& data);
  // The columns' values, read without sign extension. Throws nolt::exception
  // when the payload is shorter than payloadSize.
  static std::vector<std::uint32_t> payloadRead(const TthColumns& data, std::span<const std::uint8_t> payload);
  // Checks each value against its column type's range ("TthFile::payloadWrite
  // <type> exceeds"), then stores its low bytes. Throws nolt::exception also
  // when the values do not match the columns or the destination is too short.
  static void payloadWrite(const TthColumns& data, const std::vector<std::uint32_t>& values,
                           std::span<std::uint8_t> destination);

  // The file templates' hooks: slot, chain and worst-case payloads are alike.
  void takeHeader(const TthHeader& header) { (void)header; }
  std::uint32_t itemPayloadSize(const TthColumns& data) const { return payloadSize(data); }
  std::uint32_t worstPayloadSize(const TthColumns& data) const { return payloadSize(data); }
  std::vector<std::uint32_t> readKey(const TthColumns& data, std::span<const std::uint8_t> payload) const {
    return payloadRead(data, payload);
  }
  std::vector<std::uint32_t> readData(const TthColumns& data, std::span<const std::uint8_t> payload) const {
    return payloadRead(data, payload);
  }
  void composeRow(const TthColumns& data, const std::vector<std::uint32_t>& values,
                  std::span<std::uint8_t> destination) const {
    payloadWrite(data, values, destination);
  }
};

// Payloads of wide strings: one code per data column, a bit stream in file
// byte order (each 32-bit group's bytes from the most significant down). Slot
// and chain items carry the header's item payload size, worst-case items its
// worst-case payload size. The codec is the caller's and must outlive the
// parser.
class TthParserWstringCompress {
 public:
  explicit TthParserWstringCompress(ACompress& codec) : codec_(&codec) {}

  // Type 10 only.
  static bool isValidType(std::uint8_t type) { return type == tth_wstring; }
  // Takes the two payload sizes of the header.
  void takeHeader(const TthHeader& header);
  void setPayloadSizes(std::uint16_t itemSize, std::uint16_t worstSize);
  std::uint32_t itemPayloadSize(const TthColumns& data) const;
  std::uint32_t worstPayloadSize(const TthColumns& data) const;

  // Decodes one string per data column from the item payload size's bytes of
  // a slot or chain item (at most the bytes given).
  std::vector<std::u16string> readKey(const TthColumns& data, std::span<const std::uint8_t> payload) const;
  // The same with the worst-case payload size.
  std::vector<std::u16string> readData(const TthColumns& data, std::span<const std::uint8_t> payload) const;
  // Encodes the values from bit 0, brings the bits into file byte order and
  // copies the bytes that hold them to the front of `destination`. Throws
  // nolt::exception when they do not fit, and the codec's error when it
  // cannot encode.
  void composeRow(const TthColumns& data, const std::vector<std::u16string>& values,
                  std::span<std::uint8_t> destination) const;

 private:
  std::vector<std::u16string> decodeRow(const TthColumns& data, std::span<const std::uint8_t> payload,
                                        std::uint32_t size) const;

  ACompress* codec_;
  std::uint16_t itemSize_ = 0;
  std::uint16_t worstSize_ = 0;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_TTH_PARSER_INT_H_
