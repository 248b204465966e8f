// laytext::paver: the label placer. It places the labels of one frame so
// that no two of them overlap and none leaves the view, and later draws the
// ones it placed. Labels come in four kinds, each with the text category
// that measures and draws its text:
//   - a point label: one horizontal text centred on a point;
//   - a line name: a street name laid along its polylines, repeated when the
//     line is long, otherwise tried as an abbreviation, in two lines and in
//     smaller font variants;
//   - a line middle label: one horizontal text beginning at the middle of
//     each polyline (road numbers);
//   - end texts: four short texts, two on either side of a line near its
//     start and two near its end (house numbers).
// Every placement builds the label's candidates and keeps the first that
// the collider finds free; labels placed earlier in a frame win space.
//
// Coordinates are whole screen pixels; text metrics are 26.6 (1/64 pixel).
// Calling order per frame: beginFrame, placements, drawAll. The categories
// passed in are not owned and must live until the next reset. GUI thread
// only.
#ifndef AMBREL_RENDER_PAVER_H_
#define AMBREL_RENDER_PAVER_H_

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/geometry/box.h"
#include "foundation/tm_point.h"
#include "render/collider.h"
#include "render/label_candidates.h"
#include "render/street_words.h"

namespace geometry {
class VectorC;
class VectorUnitor;
}  // namespace geometry

namespace laytext {

class category;

class paver {
 public:
  // The layout parameters (setParam's indexes; the others are read by no
  // operation).
  static constexpr std::int32_t kSampleStep = 0;
  static constexpr std::int32_t kQualityWeight = 1;
  static constexpr std::int32_t kDistanceWeight = 2;
  static constexpr std::int32_t kMaxCandidates = 3;
  static constexpr std::int32_t kLengthMargin = 7;
  static constexpr std::int32_t kRepeatGap = 8;
  static constexpr std::int32_t kStraightRuns = 9;
  static constexpr std::int32_t kFallbackChain = 12;
  static constexpr std::int32_t kOncePerName = 13;
  static constexpr std::int32_t kOnceLift = 14;
  static constexpr std::int32_t kParamCount = 15;

  // A parameter with its stated range (not enforced).
  struct Param {
    std::int32_t value;
    std::int32_t minimum;
    std::int32_t maximum;
  };

  // The labels placed under one category, in placement order.
  struct PlacedGroup {
    category* kind;
    std::vector<laytext_engine::labelCase> labels;
  };
  // One group per category, in the order of the categories' first
  // placements in the frame: drawing and dumps follow the placement calls,
  // not where the categories happen to live in memory.
  using PlacedLabels = std::vector<PlacedGroup>;

  // Nothing placed, the view empty, the parameters at their defaults.
  paver();
  virtual ~paver();
  paver(const paver&) = delete;
  paver& operator=(const paver&) = delete;

  // reset, then takes `view` (bounds included) for the frame's labels.
  void beginFrame(const geometry::Box& view);
  // Forgets the frame's labels, names and font variants.
  void reset();
  // Sets parameter `index`; indexes outside 0..14 are ignored.
  void setParam(std::int32_t index, std::int32_t value);
  std::int32_t param(std::int32_t index) const { return params_[static_cast<std::size_t>(index)].value; }
  void setDefaultParams();
  // The language of the names, which picks the abbreviations (the street
  // words' dictionary); empty for all of them.
  void setLanguage(std::u16string_view language);

  // One horizontal text centred on `point`.
  void placePointLabel(category& kind, std::u16string_view text, TmPoint<int> point);
  // The height in pixels of a horizontal label of the kind, halo included.
  static std::int32_t labelHeight(category& kind);
  // A street name along the non-empty polylines of `lines`, in slot order.
  void placeLineName(category& kind, std::u16string_view text, const geometry::VectorUnitor& lines);
  // The text horizontally from the middle of each non-empty polyline.
  void placeAtLineMiddles(category& kind, std::u16string_view text, const geometry::VectorUnitor& lines);
  // t0 and t1 near the line's start, t2 and t3 near its end; t0 and t2 on
  // one side of it, t1 and t3 on the other. Empty texts are skipped.
  void placeEndTexts(category& kind, const std::array<std::u16string, 4>& texts, const geometry::VectorC& line);
  // Draws the placed labels category by category: place, each label's
  // fragments, touch.
  void drawAll();

  const PlacedLabels& placed() const { return placed_; }
  const geometry::Box& view() const { return view_; }

  // Cuts `text` into two lines at the space or hyphen nearest its middle (at
  // equal distance the later one), dropping the separator. False, with
  // `first` and `second` untouched, when the text has no separator or none
  // is found before the search leaves the text; otherwise the parts are
  // stored and the answer is whether both have at least two units.
  static bool splitInTwoLines(std::u16string_view text, std::u16string& first, std::u16string& second);

 private:
  // Kept abbreviations at most.
  static constexpr std::size_t kMaxAbbreviations = 4096;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
  };

  // Each unit's advance into `advances`; the width in whole pixels.
  static std::int32_t measureText(category& kind, std::u16string_view text, std::vector<std::int32_t>& advances);
  // Into `advances`, those of `from` from index `first` on, `count` of them
  // (a unit's advance is the same in every text); their width in whole
  // pixels.
  static std::int32_t copyAdvances(const std::vector<std::int32_t>& from, std::size_t first, std::size_t count,
                                   std::vector<std::int32_t>& advances);
  // A horizontal label whose text, `textWidth` wide (kind.textWidth's),
  // begins at (x, y), halo around it.
  void placeHorizontal(category& kind, std::u16string_view text, std::int32_t textWidth, TmPoint<int> at);
  // A horizontal label without halo whose left end is `at`.
  void placeNameAtPoint(category& kind, std::u16string_view text, TmPoint<int> at);
  void repeatAlongLine(category& kind, std::u16string_view text, const laytext_engine::layVector& line,
                       const std::vector<std::int32_t>& advances, std::int32_t width);
  // Leaves in `label` the first free candidate of its text centred `centre`
  // pixels along the line, trying them best first (after the first only
  // while their score is not negative); false, with no candidate, when none
  // is free.
  bool chooseAlong(laytext_engine::labelCase& label, category& kind, const laytext_engine::layVector& line,
                   std::int32_t centre, const std::vector<std::int32_t>& advances, std::int32_t width);
  // The text centred `centre` pixels along the line, best free candidate.
  bool placeAlong(category& kind, std::u16string_view text, const laytext_engine::layVector& line,
                  std::int32_t centre, const std::vector<std::int32_t>& advances, std::int32_t width);
  // Abbreviation, two lines, font variants, last variant with abbreviation:
  // the chain ends at the first stage that tries a placement. `advances`
  // are the text's under `kind`.
  void placeFallback(category& kind, std::u16string_view text, const std::vector<std::int32_t>& advances,
                     const laytext_engine::layVector& line);
  // The dictionary's abbreviation of `text`, kept; valid until the language
  // changes or the next call.
  const std::u16string& abbreviationOf(std::u16string_view text);
  // The variant of `kind` after `steps` growth steps: `variant` when it is
  // the first of them this frame (kept), else the kept one (`variant` is
  // dropped).
  category& variantFor(category& kind, std::unique_ptr<category> variant, std::int32_t steps);
  // The two lines of a name, both or neither; the second must not overlap
  // the first (they may touch). A first line whose second finds no room is
  // not drawn but keeps its space.
  void placeTwoLines(category& kind, std::u16string_view first, const laytext_engine::layVector& upper,
                     std::int32_t upperCentre, const std::vector<std::int32_t>& firstAdvances,
                     std::int32_t firstWidth, std::u16string_view second, const laytext_engine::layVector& lower,
                     std::int32_t lowerCentre, const std::vector<std::int32_t>& secondAdvances,
                     std::int32_t secondWidth);
  // The label being placed, of text `text` (without candidates when
  // new): a name that finds no room leaves its storage to the next one.
  laytext_engine::labelCase& scratchLabel(std::u16string_view text);
  // Keeps the label's current candidate under `kind` and in the collider.
  void file(category& kind, laytext_engine::labelCase& label);
  // Keeps the label's current candidate under `kind` only; the kept label.
  const laytext_engine::labelCase& keep(category& kind, laytext_engine::labelCase& label);
  // The labels of `kind`, its group made when it has none yet.
  std::vector<laytext_engine::labelCase>& groupOf(category& kind);
  // Drops colliding candidates (after the first, only while their score is
  // not negative when asked) and files the first free one under `kind`.
  bool commit(category& kind, laytext_engine::labelCase& label, bool stopAtNegative);

  laytext_engine::collider collider_;
  PlacedLabels placed_;
  std::map<category*, std::vector<std::unique_ptr<category>>> variants_;
  std::array<Param, kParamCount> params_;
  geometry::Box view_;
  std::vector<std::u16string> placedNames_;
  std::u16string language_;
  laytext_engine::dictionary dictionary_;
  // The abbreviation of each name that needed one, so that a map redrawn
  // frame after frame does not search the dictionary for the same names;
  // emptied with a new dictionary and when full.
  std::unordered_map<std::u16string, std::u16string, TextHash, std::equal_to<>> abbreviations_;
  // Scratch space of the placements, kept so that its storage serves every
  // label of every frame: the advances of a name, of its fallback texts
  // (the second line's apart), the two lines, the scored positions, the
  // glyph boundaries of a candidate, the label being placed (filed labels
  // take its storage with them) and the line a name is laid along.
  std::vector<std::int32_t> nameAdvances_;
  std::vector<std::int32_t> fallbackAdvances_;
  std::vector<std::int32_t> secondAdvances_;
  std::u16string firstLine_;
  std::u16string secondLine_;
  std::vector<laytext_engine::layPosition> positions_;
  std::vector<laytext_engine::glyphPoint> glyphPoints_;
  laytext_engine::labelCase label_{u""};
  laytext_engine::layVector line_{geometry::VectorC(), 1};
};

}  // namespace laytext

#endif  // AMBREL_RENDER_PAVER_H_
