// Dialogs from templates, in the manner of Win32's DialogBoxParam and
// CreateDialogParam, with the controls "button", "static" and "edit".
//
// A skin folder's "dialogs.xml" (schema dialogs.xsd) holds the templates:
//   <dialogs><template id="101" kind="host|page">
//     <control id="1007" class="button|static|edit" style="ownerdraw tabstop"
//              text="..."/></template></dialogs>
// with the styles ownerdraw, hidden, disabled, tabstop, center, right and
// password. Templates carry no coordinates: dialog procedures place every
// control. There is no Tab, arrow or default-button navigation: keys go to
// the focus.
#ifndef AMBREL_PLATFORM_GUI_DIALOGS_H_
#define AMBREL_PLATFORM_GUI_DIALOGS_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

// Control styles.
constexpr uint32_t kBsOwnerDraw = 0x000B;
constexpr uint32_t kSsCenter = 0x0001;
constexpr uint32_t kSsRight = 0x0002;
constexpr uint32_t kEsPassword = 0x0020;

// Control messages and notifications.
constexpr uint32_t kEmGetSel = 0x00B0;
constexpr uint32_t kEmSetSel = 0x00B1;
constexpr uint32_t kEmReplaceSel = 0x00C2;
constexpr uint16_t kBnClicked = 0;
constexpr uint16_t kEnChange = 0x0300;

// WM_DRAWITEM's record (lParam).
constexpr uint32_t kOdtButton = 4;
constexpr uint32_t kOdaDrawEntire = 1;
constexpr uint32_t kOdsSelected = 0x0001;
constexpr uint32_t kOdsDisabled = 0x0004;
constexpr uint32_t kOdsFocus = 0x0010;
class Dc;
struct DrawItem {
  uint32_t type = kOdtButton;
  int id = 0;
  uint32_t action = kOdaDrawEntire;
  uint32_t state = 0;
  WindowHandle window = kNoWindow;
  Dc* dc = nullptr;
  Rect rect;
};

struct ControlTemplate {
  int id = 0;
  std::u16string className;  // "button", "static" or "edit"
  std::u16string text;
  uint32_t style = 0;  // window and control styles
};

struct DialogTemplate {
  int id = 0;
  bool page = false;  // a child page rather than a host popup
  std::vector<ControlTemplate> controls;
};

class DialogTemplates {
 public:
  // Reads a dialogs.xml file; nullopt with `error` set when it cannot be
  // read or breaks the schema (unknown kind, class or style, a missing or
  // repeated id).
  static std::optional<DialogTemplates> load(const std::string& path, std::string& error);
  const DialogTemplate* find(int id) const;
  void add(DialogTemplate dialog) { templates_[dialog.id] = std::move(dialog); }

 private:
  std::map<int, DialogTemplate> templates_;
};

using DialogProcedure = intptr_t (*)(WindowHandle dialog, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

// Runs a host template modally: the dialog is a popup owned by `owner`
// (its top-level), its controls made in template order, kWmInitDialog sent
// (wParam the first tab stop, lParam `parameter`; TRUE focuses it), the
// owner disabled, and a nested loop run until endDialog. Then the owner is
// enabled and activated, the dialog destroyed and endDialog's result
// answered: 0 when the dialog was destroyed otherwise, -1 for an unknown
// template. A quit taken in the loop ends it and stays pending. An exception
// out of a handler passes to the caller after the same clean-up (owner
// enabled, dialog destroyed).
intptr_t dialogBox(const DialogTemplates& templates, int id, WindowHandle owner,
                   DialogProcedure procedure, intptr_t parameter);

// A modeless dialog: a host is a popup owned by `owner`, shown; a page is a
// child of `owner`, hidden until shown. kNoWindow on failure.
WindowHandle createDialog(const DialogTemplates& templates, int id, WindowHandle owner,
                          DialogProcedure procedure, intptr_t parameter);

// Ends a modal dialog: hides it at once; its loop then returns `result`.
bool endDialog(WindowHandle dialog, intptr_t result);

// What the dialog procedure's current message answers when the procedure
// returns TRUE.
void setDialogResult(WindowHandle dialog, intptr_t result);

// Modal dialogs running now.
int modalDepth();

// Registers "button", "static", "edit" and the dialog class (done by the
// dialog calls; idempotent).
void registerControlClasses();

// An edit's selection; false for a window that is not an edit.
bool editSelection(WindowHandle edit, int& start, int& end);
bool isPasswordEdit(WindowHandle edit);

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_DIALOGS_H_
