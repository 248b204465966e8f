/*
 * Picks the codec for one column from its header: the implicit flag decides first, then the stored
 * type, and for strings the flags. The caller owns the result, which is null for a stored type the
 * switch does not list. A coded string column is tied to its entry in the shared manager instead
 * of a record offset, so the manager must already have been initialised with headers that include
 * the column.
 */
#include "foundation/site_log.h"
#include "query_core/atom.h"
#include "query_core/tie_error.h"
#include "storage/helpers_ttr.h"

namespace tie_engine {
namespace {

// The atom type an implicit row number is read as.
std::int32_t rowNumberType(std::uint32_t storedType) {
  switch (storedType) {
    case kStoredInt32:
      return tie::_int32;
    case kStoredUshort:
      return tie::_ushort;
    case kStoredUchar:
      return tie::_uchar;
    case kStoredUint24Old:
    case kStoredUint24:
      return tie::_uint24;
    // The column still gets a row-number codec, but one without an atom type.
    default:
      return tie::_notype;
  }
}

}  // namespace

std::unique_ptr<colTTR> colTTR::create(const ColumnHeader& header, const cursor* rows,
                                       colTTRCommonVar* codedValues) {
  const std::uint32_t type = header.storedType;
  const std::uint32_t at = header.offset;
  const bool variable = (header.flags & kColumnVariable) != 0;
  const bool coded = (header.flags & kColumnCoded) != 0;
  // The value comes from the cursor's record number, so offset and width play no part.
  if (header.flags & kColumnImplicit) return std::make_unique<colTTRuniq>(rows, rowNumberType(type));

  // Called only for coded strings, so other columns may come with a null manager.
  auto codedEntry = [&]() -> colTTRCommonVar& {
    if (codedValues == nullptr) {
      NOLT_THROW(tie::tieError, "colTTRCommonVar::entryOf no coded column '%s'", header.name.c_str());
    }
    return *codedValues;
  };

  switch (type) {
    // All four take four bytes in the record, the old 24-bit types too, and the stored type number
    // itself serves as the atom type. The newer 24-bit types below take three bytes.
    case kStoredInt:
    case kStoredInt32:
    case kStoredInt24Old:
    case kStoredUint24Old:
      return std::make_unique<colTTRint>(at, static_cast<std::int32_t>(type));
    case kStoredLongLong:
    case kStoredInt64:
      return std::make_unique<colTTRlonglong>(at, static_cast<std::int32_t>(type));
    case kStoredDouble:
      return std::make_unique<colTTRdouble>(at);
    case kStoredString:
      // Tested before the variable flag, so a column with both flags goes to the manager.
      if (coded) {
        colTTRCommonVar& values = codedEntry();
        return std::make_unique<colTTRCommonString>(values, values.entryOf(header.name));
      }
      if (variable) return std::make_unique<colTTRstringVar>(at);
      return std::make_unique<colTTRstring>(at, header.width);
    case kStoredWstringOld:
      if (variable) return std::make_unique<colTTRwstringVar>(at);
      return std::make_unique<colTTRwstring>(at, header.width);
    case kStoredShort:
      return std::make_unique<colTTRshort>(at, tie::_short);
    case kStoredUshort:
      return std::make_unique<colTTRushort>(at, tie::_ushort);
    case kStoredChar:
      return std::make_unique<colTTRchar>(at, tie::_char);
    case kStoredUchar:
      return std::make_unique<colTTRuchar>(at, tie::_uchar);
    case kStoredWstring:
      if (coded) {
        colTTRCommonVar& values = codedEntry();
        return std::make_unique<colTTRCommonWstring>(values, values.entryOf(header.name));
      }
      if (variable) return std::make_unique<colTTRwstringVarInd>(at);
      return std::make_unique<colTTRwstringInd>(at, header.width);
    case kStoredInt24:
      return std::make_unique<colTTRcompressed3byte>(at, tie::_int24);
    case kStoredUint24:
      return std::make_unique<colTTRcompressed3byte>(at, tie::_uint24);
    default:
      // No exception here: the caller has to test for null.
      return nullptr;
  }
}

}  // namespace tie_engine
