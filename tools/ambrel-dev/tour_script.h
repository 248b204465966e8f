// Tour scripts of "map-render --tours": tours put on a map frame and drawn,
// one command a line ('#' starts a comment line):
//   tour ID [RING]          a new tour with a ring of RING positions (0 or
//                           none: unbounded)
//   set ID NAME VALUE...    a tour property by name; the rest of the line is
//                           the value
//   at ID X Y [IMAGE]       a position of tour ID at frame pixel (X, Y), with
//                           trail image IMAGE (1, the position mark, if none)
//   draw LEVEL FILE         draws the frame at LEVEL and writes it to FILE
// The frame drawn after the script is the command's own --out picture.
#ifndef AMBREL_TOOLS_AMBREL_DEV_TOUR_SCRIPT_H_
#define AMBREL_TOOLS_AMBREL_DEV_TOUR_SCRIPT_H_

#include <string>

namespace crust {
class ViewCore;
}
namespace ptolemaios {
class MemoryCanvas;
class TourList;
}  // namespace ptolemaios

namespace ambrel_dev {

// Runs the script `text` over the tours of `core` (whose canvas is
// `canvas`). Answers false with `error` set ("line N: ...") at the first bad
// line or unwritable picture; the commands before it have run.
bool runTourScript(const std::string& text, crust::ViewCore& core, ptolemaios::MemoryCanvas& canvas,
                   ptolemaios::TourList& tours, std::string& error);

}  // namespace ambrel_dev

#endif  // AMBREL_TOOLS_AMBREL_DEV_TOUR_SCRIPT_H_
