/*
 * Reads and writes the fixed-size text fields that the text steps share, keeping stored texts
 * terminated.
 */
#include "foundation/convertor/projection_context.h"

#include <algorithm>

#include "foundation/convertor/step.h"

namespace convertor {

ProjectionContext::ProjectionContext() = default;

ProjectionContext::~ProjectionContext() = default;

// The search stops before the last element, so a raw field filled without a terminator gives 63
// characters.
std::u16string_view ProjectionContext::text(const Field& field) {
  return std::u16string_view(field.data(), std::find(field.begin(), field.end() - 1, u'\0') - field.begin());
}

void ProjectionContext::store(Field& field, std::u16string_view text) {
  std::size_t n = std::min(text.size(), kTextSize - 1);
  std::copy_n(text.begin(), n, field.begin());
  field[n] = u'\0';
}

}  // namespace convertor
