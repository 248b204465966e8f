/*
 * Converts pane kinds to setting names and back through one table indexed by the enum value, so
 * kNames must keep the order of PaneKind.
 */
#include "screens/PaneKinds.h"

namespace korvane {
namespace {

constexpr const char16_t* kNames[kPaneKinds] = {u"TTA", u"ETA", u"TTM", u"DST",  u"ALT",  u"SPD",     u"SAT",
                                                u"AZI", u"LAT", u"LON", u"TIME", u"DATE", u"GPS TIME"};

}  // namespace

PaneKind paneKindOf(std::u16string_view name) {
  for (int kind = 0; kind < kPaneKinds; ++kind) {
    // The match is exact, so "eta" in lower case ends as kind 0.
    if (name == kNames[kind]) return static_cast<PaneKind>(kind);
  }
  return kPaneTimeToArrival;
}

std::u16string paneKindName(int kind) {
  return kind >= 0 && kind < kPaneKinds ? kNames[kind] : kNames[kPaneTimeToArrival];
}

}  // namespace korvane
