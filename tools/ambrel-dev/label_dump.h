// The placed labels of a frame as JSON, for `map-render --dump-labels`:
//
//   {"fragments": [{"category": PURPOSE, "class": C, "label": I,
//                   "text": "...", "first": G0, "last": G1,
//                   "a": [x, y], "b": [x, y], "height": H,
//                   "half": [halfX, halfY]}, ...]}
//
// One entry per fragment (a straight glyph run) of every placed label.
// "category" is the purpose of the label's text drawer (2 street name,
// 3 house numbers, 4 road number, 5 point label) and "class" its model
// class; "label" numbers the placed labels from 0, so that the fragments of
// one label share it (a name repeated along a long line makes several
// labels); "text" is the fragment's own units, glyphs "first" to "last" of
// the label. The rectangle of a fragment is a-b widened by
// (halfX, -halfY) on either side; "height" is its width across, rounded.
#ifndef AMBREL_TOOLS_AMBREL_DEV_LABEL_DUMP_H_
#define AMBREL_TOOLS_AMBREL_DEV_LABEL_DUMP_H_

#include <string>

namespace laytext {
class paver;
}

namespace ambrel_dev {

// The placer's labels in the format above.
std::string labelDumpJson(const laytext::paver& placer);

}  // namespace ambrel_dev

#endif  // AMBREL_TOOLS_AMBREL_DEV_LABEL_DUMP_H_
