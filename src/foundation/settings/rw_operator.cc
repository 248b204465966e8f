/*
 * Formats each typed value as text and stores it in an element that a path selects. The set
 * methods all end in writeRequired and the update methods in setExisting, so these two functions
 * alone decide what happens when the element is missing. Both are virtual, and a derived cursor
 * that overrides them changes the behaviour of the whole group. Paths resolve as they do for
 * reading, but without touching star_, so a write does not disturb a loop of next() calls.
 */
#include "foundation/settings/rw_operator.h"

#include <vector>

#include "foundation/exception.h"
#include "foundation/number_text.h"
#include "foundation/settings/doc.h"
#include "foundation/site_log.h"

namespace beacon {

RWOperator::RWOperator(Doc& doc, std::u16string_view path, std::u16string_view matchPath,
                       std::u16string_view matchValue)
    : ROperator(doc, path, matchPath, matchValue) {}

bool RWOperator::writeRequired(std::u16string_view path, std::u16string_view text) {
  // Checked ahead of the selection, because an empty node selects nothing for any path and would
  // otherwise be reported as a path that was not found.
  if (node_.isEmpty()) NOLT_THROW_STDERR(nolt::exception, "Not initialized.");
  std::vector<XmlNode> selected = node_.select(resolvePath(path));
  if (selected.empty()) {
    // Copied into a string because a view need not end in the terminating zero that %ls relies on.
    NOLT_THROW_STDERR(nolt::exception, "Path '%ls' not found.", std::u16string(path).c_str());
  }
  // The nodes are handles, so setting the text through this local vector changes the document's
  // tree. Where a path selects three elements, the second and third keep their old text.
  selected.front().setText(text);
  return true;
}

bool RWOperator::setExisting(std::u16string_view path, std::u16string_view text,
                             const std::nothrow_t&) {
  // A cursor without node needs no check of its own: its path resolves to the empty path, selects
  // nothing and ends in false.
  std::vector<XmlNode> selected = node_.select(resolvePath(path));
  if (selected.empty()) return false;
  selected.front().setText(text);
  return true;
}

bool RWOperator::updateUInt64(std::u16string_view path, uint64_t value, const std::nothrow_t&) {
  return setExisting(path, nolt::formatUInt64(value), std::nothrow);
}
bool RWOperator::updateInt64(std::u16string_view path, int64_t value, const std::nothrow_t&) {
  return setExisting(path, nolt::formatInt64(value), std::nothrow);
}
// An empty value is written like any other and gives true, but getStringRequired then throws for
// that path, since it takes empty text for a missing value.
bool RWOperator::updateString(std::u16string_view path, std::u16string_view value,
                              const std::nothrow_t&) {
  return setExisting(path, value, std::nothrow);
}
bool RWOperator::updateDouble(std::u16string_view path, double value, const std::nothrow_t&,
                              int decimals) {
  return setExisting(path, nolt::formatDouble(value, decimals), std::nothrow);
}
bool RWOperator::updateFloat(std::u16string_view path, float value, const std::nothrow_t&,
                             int decimals) {
  return setExisting(path, nolt::formatFloat(value, decimals), std::nothrow);
}
bool RWOperator::updateULong(std::u16string_view path, uint32_t value, const std::nothrow_t&) {
  return setExisting(path, nolt::formatULong(value), std::nothrow);
}
bool RWOperator::updateLong(std::u16string_view path, int32_t value, const std::nothrow_t&) {
  return setExisting(path, nolt::formatLong(value), std::nothrow);
}
bool RWOperator::updateUInt(std::u16string_view path, uint32_t value, const std::nothrow_t&) {
  return setExisting(path, nolt::formatUInt(value), std::nothrow);
}
bool RWOperator::updateInt(std::u16string_view path, int32_t value, const std::nothrow_t&) {
  return setExisting(path, nolt::formatInt(value), std::nothrow);
}
bool RWOperator::updateUShort(std::u16string_view path, uint16_t value, const std::nothrow_t&) {
  return setExisting(path, nolt::formatUShort(value), std::nothrow);
}
bool RWOperator::updateShort(std::u16string_view path, int16_t value, const std::nothrow_t&) {
  return setExisting(path, nolt::formatShort(value), std::nothrow);
}

bool RWOperator::setUInt64(std::u16string_view path, uint64_t value) {
  return writeRequired(path, nolt::formatUInt64(value));
}
bool RWOperator::setInt64(std::u16string_view path, int64_t value) {
  return writeRequired(path, nolt::formatInt64(value));
}
bool RWOperator::setString(std::u16string_view path, std::u16string_view value) {
  return writeRequired(path, value);
}
// The tree holds only the formatted text, so any precision that `decimals` cuts off is lost to a
// later getDouble, even before the document is saved.
bool RWOperator::setDouble(std::u16string_view path, double value, int decimals) {
  return writeRequired(path, nolt::formatDouble(value, decimals));
}
bool RWOperator::setFloat(std::u16string_view path, float value, int decimals) {
  return writeRequired(path, nolt::formatFloat(value, decimals));
}
bool RWOperator::setULong(std::u16string_view path, uint32_t value) {
  return writeRequired(path, nolt::formatULong(value));
}
bool RWOperator::setLong(std::u16string_view path, int32_t value) {
  return writeRequired(path, nolt::formatLong(value));
}
// Takes uint32_t as setULong does but uses another formatter, in line with the separate parsers of
// getUInt and getULong.
bool RWOperator::setUInt(std::u16string_view path, uint32_t value) {
  return writeRequired(path, nolt::formatUInt(value));
}
bool RWOperator::setInt(std::u16string_view path, int32_t value) {
  return writeRequired(path, nolt::formatInt(value));
}
bool RWOperator::setUShort(std::u16string_view path, uint16_t value) {
  return writeRequired(path, nolt::formatUShort(value));
}
bool RWOperator::setShort(std::u16string_view path, int16_t value) {
  return writeRequired(path, nolt::formatShort(value));
}

}  // namespace beacon
