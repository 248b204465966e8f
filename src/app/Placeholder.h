// Screens lay out their custom controls with plain placeholder controls in
// the dialog templates; the control's class takes the placeholder's place.
#ifndef AMBREL_APP_PLACEHOLDER_H_
#define AMBREL_APP_PLACEHOLDER_H_

#include <string_view>

#include "platform/window.h"

namespace korvane {

// Destroys `placeholder` and creates a visible tab-stop child of
// `className` in its parent at its rectangle, with its control id plus
// `idOffset` and `creationParameter` for kWmCreate. Answers the new window
// or kNoWindow.
platform::WindowHandle replacePlaceholder(platform::WindowHandle placeholder, std::u16string_view className,
                                          int idOffset, void* creationParameter);

}  // namespace korvane

#endif  // AMBREL_APP_PLACEHOLDER_H_
