// The about screen: one information page (template 103) with the program's
// name, its version and the memory still available.
#ifndef AMBREL_APP_ABOUT_DIALOG_H_
#define AMBREL_APP_ABOUT_DIALOG_H_

#include <string>

#include "app/ClassicWizard.h"
#include "platform/memory_status.h"

namespace korvane {

class AboutDialog : public ClassicWizard {
 public:
  static constexpr int kPageTemplate = 103;
  static constexpr int kNameControl = 1036;
  static constexpr int kMemoryControl = 1041;
  static constexpr int kVersionControl = 1042;

  explicit AboutDialog(ResourceContainer& context) : ClassicWizard(context) {}

  // Title 122; the name text 118, the context's version text and the
  // memory text of the current memory status.
  void createPages() override;

  // "P:" and the available physical memory, then " V:" and the available
  // virtual memory where the address space is the smaller of the two (a
  // 64-bit process has room far beyond its memory, a figure that tells
  // nothing); each a memory size of three significant digits in metric
  // units.
  static std::u16string memoryText(const platform::MemoryStatus& status);
};

}  // namespace korvane

#endif  // AMBREL_APP_ABOUT_DIALOG_H_
