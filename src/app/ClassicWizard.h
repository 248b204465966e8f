// A screen of pages walked with Back and Next (host 101). Without the
// cyclic flag Back is disabled on the first page and Next on the last, so
// a move never leaves the list; with it both wrap around the ends.
#ifndef AMBREL_APP_CLASSIC_WIZARD_H_
#define AMBREL_APP_CLASSIC_WIZARD_H_

#include "app/Wizard.h"

namespace korvane {

class ClassicWizard : public Wizard {
 public:
  explicit ClassicWizard(ResourceContainer& context) : Wizard(context, kThreeButtonHost) {}

  void onInit(platform::WindowHandle host) override;
  void onNext(platform::WindowHandle host) override;
  void onBack(platform::WindowHandle host) override;
  // Ends the screen with 0.
  void onOk(platform::WindowHandle host) override;

  // True when the screen was ended with 100.
  bool doModalConfirmed(platform::WindowHandle parent) { return doModal(parent) == 100; }

  void setCyclic(bool cyclic) { cyclic_ = cyclic; }
  bool isCyclic() const { return cyclic_; }

 protected:
  // Enables Back and Next for the current page (not in cyclic mode), then
  // focuses the first enabled of Back, Next and close unless a control of
  // the host already has the focus.
  void updateButtons();

 private:
  void moveTo(size_t index);

  bool cyclic_ = false;
};

}  // namespace korvane

#endif  // AMBREL_APP_CLASSIC_WIZARD_H_
