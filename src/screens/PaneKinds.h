// The kinds of the navigation screen's two info panes and the names the
// settings "/NAV/pane1" and "/NAV/pane2" store them under.
#ifndef AMBREL_SCREENS_PANE_KINDS_H_
#define AMBREL_SCREENS_PANE_KINDS_H_

#include <string>
#include <string_view>

namespace korvane {

enum PaneKind : int {
  kPaneTimeToArrival = 0,
  kPaneArrivalTime = 1,
  kPaneTimeToManoeuvre = 2,
  kPaneDistance = 3,
  kPaneAltitude = 4,
  kPaneSpeed = 5,
  kPaneSatellites = 6,
  kPaneCourse = 7,
  kPaneLatitude = 8,
  kPaneLongitude = 9,
  kPaneTime = 10,
  kPaneDate = 11,
  kPaneGpsTime = 12,
};
constexpr int kPaneKinds = 13;

// The kind stored under `name`; any other name, and an empty one, is
// kind 0.
PaneKind paneKindOf(std::u16string_view name);
// The setting value of `kind`; "TTA" for a number outside the table.
std::u16string paneKindName(int kind);

}  // namespace korvane

#endif  // AMBREL_SCREENS_PANE_KINDS_H_
