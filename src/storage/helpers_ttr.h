// Column codecs: each moves one column's value between the fixed-size record
// buffer, the relation's variable area and a tie::atom.
//
// Reading a record: the relation's colTTRCommonVar parses the record's coded
// values, then each codec unpacks its column from the record and sets its
// output atom (setValue). Appending a record: each codec takes its input atom's
// value (getValue, which may write a variable string) and packs it into the
// record, then colTTRCommonVar composes the record's coded values.
//
// Values are taken from the atom member that matches the column's kind (lo,
// lo and hi, the double, str, wstr) whatever the atom's type code says; reads
// set the type code and clear the null flag.
#ifndef AMBREL_STORAGE_HELPERS_TTR_H_
#define AMBREL_STORAGE_HELPERS_TTR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/column_header.h"
#include "storage/compress.h"

namespace filedriver {
class FileDriver;
}
namespace tie {
class atom;
}

namespace tie_engine {

class CodebookSource;
class colTTRCommonVar;
class cursor;

class colTTR {
 public:
  explicit colTTR(std::uint32_t offset) : offset_(offset) {}
  colTTR(const colTTR&) = delete;
  colTTR& operator=(const colTTR&) = delete;
  virtual ~colTTR();

  // A new codec for the column, or null when its stored type lies outside 1 to
  // 16. `rows` gives the implicit row number (recordNumber); `codedValues` is
  // the relation's variable-area manager, which the coded kinds use. Throws
  // tie::tieError when a coded column has no entry in `codedValues`.
  static std::unique_ptr<colTTR> create(const ColumnHeader& header, const cursor* rows,
                                        colTTRCommonVar* codedValues);

  // The atom that setValue fills, and the atom getValue reads; not owned.
  void bindOutput(tie::atom* output) { output_ = output; }
  void bindInput(const tie::atom* input) { input_ = input; }

  // Takes the column's value from a whole record.
  virtual void unpack(const std::uint8_t* record) = 0;
  // Puts the codec's value into a whole record.
  virtual void pack(std::uint8_t* record) = 0;
  // Takes the value to append from the input atom. A variable string writes its
  // characters to `variableFile` and advances `runningPosition` (bytes).
  virtual void getValue(filedriver::FileDriver& variableFile, std::uint32_t& runningPosition) = 0;
  // Puts the value read into the output atom. A variable string reads its
  // characters from `relationFile`, whose variable area starts at the offset.
  virtual void setValue(filedriver::FileDriver& relationFile, std::uint32_t variableAreaStart) = 0;

 protected:
  tie::atom* output_ = nullptr;
  const tie::atom* input_ = nullptr;
  std::uint32_t offset_;
};

// 32-bit integers (stored 1, 6, 11, 12); the base of the narrower integers.
class colTTRint : public colTTR {
 public:
  colTTRint(std::uint32_t offset, std::int32_t atomType) : colTTR(offset), atomType_(atomType) {}
  void unpack(const std::uint8_t* record) override;
  void pack(std::uint8_t* record) override;
  void getValue(filedriver::FileDriver& variableFile, std::uint32_t& runningPosition) override;
  void setValue(filedriver::FileDriver& relationFile, std::uint32_t variableAreaStart) override;

 protected:
  std::int32_t value_ = 0;
  std::int32_t atomType_;
};

// 8-bit signed (stored 9): sign-extended on reads, the low byte on writes.
class colTTRchar : public colTTRint {
 public:
  using colTTRint::colTTRint;
  void unpack(const std::uint8_t* record) override;
  void pack(std::uint8_t* record) override;
};

// 8-bit unsigned (stored 10).
class colTTRuchar : public colTTRint {
 public:
  using colTTRint::colTTRint;
  void unpack(const std::uint8_t* record) override;
  void pack(std::uint8_t* record) override;
};

// 16-bit signed (stored 7).
class colTTRshort : public colTTRint {
 public:
  using colTTRint::colTTRint;
  void unpack(const std::uint8_t* record) override;
  void pack(std::uint8_t* record) override;
};

// 16-bit unsigned (stored 8).
class colTTRushort : public colTTRint {
 public:
  using colTTRint::colTTRint;
  void unpack(const std::uint8_t* record) override;
  void pack(std::uint8_t* record) override;
};

// 24-bit integers (stored 15 and 16, read as 11 and 12): a 16-bit word with
// bits 0-15, then a byte with bits 16-23. Type 11 sign-extends.
class colTTRcompressed3byte : public colTTRint {
 public:
  using colTTRint::colTTRint;
  void unpack(const std::uint8_t* record) override;
  void pack(std::uint8_t* record) override;
};

// 64-bit integers (stored 2 and 13): the low word first.
class colTTRlonglong : public colTTR {
 public:
  colTTRlonglong(std::uint32_t offset, std::int32_t atomType) : colTTR(offset), atomType_(atomType) {}
  void unpack(const std::uint8_t* record) override;
  void pack(std::uint8_t* record) override;
  void getValue(filedriver::FileDriver& variableFile, std::uint32_t& runningPosition) override;
  void setValue(filedriver::FileDriver& relationFile, std::uint32_t variableAreaStart) override;

 private:
  std::int32_t low_ = 0;
  std::int32_t high_ = 0;
  std::int32_t atomType_;
};

// IEEE doubles (stored 3).
class colTTRdouble : public colTTR {
 public:
  using colTTR::colTTR;
  void unpack(const std::uint8_t* record) override;
  void pack(std::uint8_t* record) override;
  void getValue(filedriver::FileDriver& variableFile, std::uint32_t& runningPosition) override;
  void setValue(filedriver::FileDriver& relationFile, std::uint32_t variableAreaStart) override;

 private:
  double value_ = 0;
};

// The implicit row number (flag 4): nothing in the record; the value is the
// cursor's current row. Appending refuses a value other than that row.
class colTTRuniq : public colTTR {
 public:
  colTTRuniq(const cursor* rows, std::int32_t atomType) : colTTR(0), rows_(rows), atomType_(atomType) {}
  void unpack(const std::uint8_t*) override {}
  void pack(std::uint8_t*) override {}
  void getValue(filedriver::FileDriver& variableFile, std::uint32_t& runningPosition) override;
  void setValue(filedriver::FileDriver& relationFile, std::uint32_t variableAreaStart) override;

 private:
  const cursor* rows_;
  std::int32_t atomType_;
};

// Fixed narrow string (stored 4, no flags): width bytes, scrambled, with a
// zero after a shorter value; a value may fill the whole field.
class colTTRstring : public colTTR {
 public:
  colTTRstring(std::uint32_t offset, std::uint32_t width);
  void unpack(const std::uint8_t* record) override;
  void pack(std::uint8_t* record) override;
  void getValue(filedriver::FileDriver& variableFile, std::uint32_t& runningPosition) override;
  void setValue(filedriver::FileDriver& relationFile, std::uint32_t variableAreaStart) override;

 private:
  std::uint32_t width_;
  std::string buffer_;  // width + 1 bytes; the last stays zero
};

// Fixed wide strings: width/2 scrambled UTF-16LE units. The older form (stored
// 5) holds up to width/2 characters; stored 14 always keeps a zero unit after
// the value, so it holds at most width/2 - 1.
class colTTRwstring : public colTTR {
 public:
  colTTRwstring(std::uint32_t offset, std::uint32_t width);
  void unpack(const std::uint8_t* record) override;
  void pack(std::uint8_t* record) override;
  void getValue(filedriver::FileDriver& variableFile, std::uint32_t& runningPosition) override;
  void setValue(filedriver::FileDriver& relationFile, std::uint32_t variableAreaStart) override;

 protected:
  colTTRwstring(std::uint32_t offset, std::uint32_t width, std::size_t capacity, const char* className);

  std::uint32_t units_;      // units in the field
  std::u16string buffer_;    // the field, plus a zero unit for the older form
  const char* className_;
};

class colTTRwstringInd : public colTTRwstring {
 public:
  colTTRwstringInd(std::uint32_t offset, std::uint32_t width);
};

// Variable strings (flag 1): a 32-bit offset into the variable area and a
// 16-bit length in bytes in the record; the scrambled characters, without a
// terminator, in the variable area.
class colTTRvar : public colTTR {
 public:
  using colTTR::colTTR;
  void unpack(const std::uint8_t* record) override;
  void pack(std::uint8_t* record) override;

 protected:
  // Writes the bytes at the variable file's position and advances the running
  // position; throws "<class>::getValue cannot compose" on a short write.
  void appendBytes(const std::string& scrambled, filedriver::FileDriver& variableFile,
                   std::uint32_t& runningPosition, const char* className);
  // Reads `count` bytes at the value's offset into bytes_.
  void readBytes(std::uint32_t count, filedriver::FileDriver& relationFile, std::uint32_t variableAreaStart,
                 const char* className);

  std::uint32_t varOffset_ = 0;
  std::uint16_t byteLength_ = 0;
  std::string bytes_;
};

class colTTRstringVar : public colTTRvar {
 public:
  using colTTRvar::colTTRvar;
  void getValue(filedriver::FileDriver& variableFile, std::uint32_t& runningPosition) override;
  void setValue(filedriver::FileDriver& relationFile, std::uint32_t variableAreaStart) override;
};

class colTTRwstringVar : public colTTRvar {
 public:
  explicit colTTRwstringVar(std::uint32_t offset) : colTTRwstringVar(offset, "colTTRwstringVar") {}
  void getValue(filedriver::FileDriver& variableFile, std::uint32_t& runningPosition) override;
  void setValue(filedriver::FileDriver& relationFile, std::uint32_t variableAreaStart) override;

 protected:
  colTTRwstringVar(std::uint32_t offset, const char* className) : colTTRvar(offset), className_(className) {}

 private:
  const char* className_;
};

class colTTRwstringVarInd : public colTTRwstringVar {
 public:
  explicit colTTRwstringVarInd(std::uint32_t offset) : colTTRwstringVar(offset, "colTTRwstringVarInd") {}
};

// Coded strings (flag 8): the value lives in the relation's coded bit stream;
// the codec moves it between the atom and the column's entry in the manager.
class colTTRCommon : public colTTR {
 public:
  colTTRCommon(colTTRCommonVar& codedValues, std::size_t entry) : colTTR(0), codedValues_(codedValues), entry_(entry) {}
  void getValue(filedriver::FileDriver&, std::uint32_t&) override {}
  void setValue(filedriver::FileDriver&, std::uint32_t) override {}

 protected:
  std::u16string& current();

 private:
  colTTRCommonVar& codedValues_;
  std::size_t entry_;
};

// A narrow coded string crosses through the ANSI code page.
class colTTRCommonString : public colTTRCommon {
 public:
  using colTTRCommon::colTTRCommon;
  void unpack(const std::uint8_t* record) override;
  void pack(std::uint8_t* record) override;
};

class colTTRCommonWstring : public colTTRCommon {
 public:
  using colTTRCommon::colTTRCommon;
  void unpack(const std::uint8_t* record) override;
  void pack(std::uint8_t* record) override;
};

// The variable-area manager of a relation: packs the coded values of a record
// into one bit stream that runs on across records (a record's codes begin in
// the last, partial byte of the previous record's), and reads them back. Its
// entries hold the values of the record parsed or composed last and are shared
// by every cursor of the relation.
class colTTRCommonVar {
 public:
  // Keeps the number of coded columns and makes one entry per header with the
  // coded flag, in header order, with the codec `codebooks` gives for the
  // header's codec name and `prefix`. The stream starts empty, at bit 0.
  void init(std::uint32_t codedColumns, CodebookSource& codebooks, const std::string& prefix,
            const std::vector<ColumnHeader>& headers);

  // Appends the record's coded values to the stream: writes them at the
  // variable file's position (moving back one byte first when bits of the
  // previous record were carried), stores the record's start bit in its first
  // four bytes and advances `runningPosition` (bits). Answers the bytes written;
  // 0, writing nothing, when the relation has no coded column.
  std::uint32_t compose(std::uint8_t* record, filedriver::FileDriver& variableFile,
                        std::uint32_t& runningPosition);

  // Decodes the coded values of a record into the entries, reading at most
  // `largestItemSize` bytes of the variable area
  // from the record's start bit. Answers the bit position after the last code;
  // 0 when the relation has no coded column. A largest item size of 0 reads
  // nothing and answers the position unchanged.
  std::uint32_t parse(const std::uint8_t* record, filedriver::FileDriver& relationFile,
                      std::uint32_t variableAreaStart, std::uint32_t largestItemSize);

  // The entry of the coded column of that name; throws tie::tieError if none.
  std::size_t entryOf(const std::string& columnName) const;
  std::u16string& value(std::size_t entry) { return entries_[entry].value; }

  std::uint32_t bitPosition() const { return bitPosition_; }
  void setBitPosition(std::uint32_t position) { bitPosition_ = position; }

 private:
  // Fills the buffer from `count` bytes at `at` of the file, as parse reads
  // and prepares them, reading them in place from the file's mapping; false,
  // for parse to read them, where the mapping cannot serve.
  bool loadInPlace(filedriver::FileDriver& relationFile, std::uint32_t at, std::uint32_t count);

  struct Entry {
    ACompress* codec;
    std::string columnName;
    std::u16string value;
  };

  std::uint32_t bitPosition_ = 0;
  CodeBuffer buffer_;
  std::uint32_t codedColumns_ = 0;
  std::uint32_t carriedBits_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_HELPERS_TTR_H_
