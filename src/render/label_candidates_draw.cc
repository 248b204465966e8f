/*
 * Draws a label's current candidate, passing each straight run's part of the text and its two ends
 * to the category.
 */
#include "render/label_candidates.h"
#include "render/text_category.h"

namespace laytext_engine {

void candidate::draw(std::u16string_view label, laytext::category& category) const {
  for (const fragment& piece : fragments) category.drawText(piece.textOf(label), piece.a(), piece.b());
}

// current() reads the last candidate, so the list must not be empty.
void labelCase::draw(laytext::category& category) const {
  if (!candidates.empty()) current().draw(text, category);
}

}  // namespace laytext_engine
