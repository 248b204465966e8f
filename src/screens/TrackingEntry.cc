/*
 * Asks for one text in a modal dialog and returns it by value; any answer other than kAnswerYes
 * gives an empty string, so callers test for emptiness instead of a separate cancel flag.
 */
#include "screens/TrackingEntry.h"

#include "app/InputDialog.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"

namespace korvane {

std::u16string askTrackingEntry(ResourceContainer& context, platform::WindowHandle window, uint32_t titleId,
                                const std::u16string& initial, bool specialLayout, bool builtInLayouts,
                                bool masked) {
  InputDialog dialog(context, context.translator()->translateId(titleId), specialLayout, builtInLayouts, initial, false,
                     masked);
  if (dialog.showModal(window) != kAnswerYes) return u"";
  return dialog.text();
}

}  // namespace korvane
