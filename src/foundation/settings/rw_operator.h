// The write cursor of settings documents: typed values written as the text
// of elements that already exist. A value becomes the first selected
// element's text (its one text replaced, or a text added). It never creates
// an element: the set group throws nolt::exception "Path '<path>' not found."
// (or "Not initialized." on a cursor without node), the update group answers
// false. Changes stay in the tree until the document is saved. The cursor
// itself never moves. Callers that must create elements use RWBOperator.
#ifndef AMBREL_FOUNDATION_SETTINGS_RW_OPERATOR_H_
#define AMBREL_FOUNDATION_SETTINGS_RW_OPERATOR_H_

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "foundation/settings/r_operator.h"

namespace beacon {

class RWOperator : public ROperator {
 public:
  RWOperator(Doc& doc, std::u16string_view path, std::u16string_view matchPath = {},
             std::u16string_view matchValue = {});

  // The update group: false when the element is missing.
  bool updateUInt64(std::u16string_view path, uint64_t value, const std::nothrow_t&);
  bool updateInt64(std::u16string_view path, int64_t value, const std::nothrow_t&);
  bool updateString(std::u16string_view path, std::u16string_view value, const std::nothrow_t&);
  bool updateDouble(std::u16string_view path, double value, const std::nothrow_t&, int decimals);
  bool updateFloat(std::u16string_view path, float value, const std::nothrow_t&, int decimals);
  bool updateULong(std::u16string_view path, uint32_t value, const std::nothrow_t&);
  bool updateLong(std::u16string_view path, int32_t value, const std::nothrow_t&);
  bool updateUInt(std::u16string_view path, uint32_t value, const std::nothrow_t&);
  bool updateInt(std::u16string_view path, int32_t value, const std::nothrow_t&);
  bool updateUShort(std::u16string_view path, uint16_t value, const std::nothrow_t&);
  bool updateShort(std::u16string_view path, int16_t value, const std::nothrow_t&);

  // The set group: true, or an exception when the element is missing.
  bool setUInt64(std::u16string_view path, uint64_t value);
  bool setInt64(std::u16string_view path, int64_t value);
  bool setString(std::u16string_view path, std::u16string_view value);
  bool setDouble(std::u16string_view path, double value, int decimals);
  bool setFloat(std::u16string_view path, float value, int decimals);
  bool setULong(std::u16string_view path, uint32_t value);
  bool setLong(std::u16string_view path, int32_t value);
  bool setUInt(std::u16string_view path, uint32_t value);
  bool setInt(std::u16string_view path, int32_t value);
  bool setUShort(std::u16string_view path, uint16_t value);
  bool setShort(std::u16string_view path, int16_t value);

 protected:
  // Behind the set group: writes `text` into the first node `path` selects,
  // or throws.
  virtual bool writeRequired(std::u16string_view path, std::u16string_view text);
  // Behind the update group: as writeRequired, but false where it throws.
  virtual bool setExisting(std::u16string_view path, std::u16string_view text,
                           const std::nothrow_t&);
};

}  // namespace beacon

#endif  // AMBREL_FOUNDATION_SETTINGS_RW_OPERATOR_H_
