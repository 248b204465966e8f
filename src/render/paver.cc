#include "render/paver.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/vector_unitor.h"
#include "render/label_polyline.h"
#include "render/text_category.h"

namespace laytext {
namespace {

using laytext_engine::labelCase;
using laytext_engine::layVector;

// Line middles and end texts only need lengths and points: a step this long
// leaves their label polylines without samples.
constexpr std::int32_t kNoSampling = 100000;

// Ranks of a name's positions found by a scan each before they are sorted.
constexpr std::size_t kScannedRanks = 8;

// Whole pixels of a 26.6 value (in 64 bits: the widths of a face that did
// not load come near the 32-bit limit).
std::int32_t px(std::int32_t v) { return static_cast<std::int32_t>((std::int64_t{v} + 32) / 64); }

// The width of a text of these advances (26.6), rounded to whole pixels.
std::int32_t roundedWidth(const std::vector<std::int32_t>& advances) {
  std::int32_t sum = 0;
  for (std::int32_t a : advances) sum += a;
  return (sum + 32) / 64;
}

// Half a non-negative 26.6 value, halved as an unsigned number.
std::int32_t unsignedHalf(std::int32_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) >> 1); }

constexpr std::array<paver::Param, paver::kParamCount> kDefaults{{
    {5, 1, 1000},      // sampleStep
    {300, 0, 100000},  // qualityWeight
    {100, 0, 100000},  // distanceWeight
    {30, 1, 50},       // maxCandidates
    {10, 0, 100000},
    {100, 0, 100000},
    {15, 1, 50},
    {5, 0, 1000},      // lengthMargin
    {300, 0, 100000},  // repeatGap
    {0, 0, 1},         // straightRuns
    {0, 0, 0},
    {0, 0, 0},
    {1, 0, 1},         // fallbackChain
    {0, 0, 1},         // oncePerName
    {0, 0, 10000},     // onceLift
}};

}  // namespace

paver::paver() : params_(kDefaults), view_(geometry::emptyBox) {}

paver::~paver() { reset(); }

void paver::setDefaultParams() { params_ = kDefaults; }

void paver::beginFrame(const geometry::Box& view) {
  reset();
  view_ = view;
  collider_.setView(view);
}

void paver::reset() {
  collider_.clear();
  placed_.clear();
  variants_.clear();
  placedNames_.clear();
}

void paver::setLanguage(std::u16string_view language) {
  if (language == language_) return;
  language_ = language;
  dictionary_ = laytext_engine::dictionary(language);
  abbreviations_.clear();
}

const std::u16string& paver::abbreviationOf(std::u16string_view text) {
  auto known = abbreviations_.find(text);
  if (known != abbreviations_.end()) return known->second;
  if (abbreviations_.size() >= kMaxAbbreviations) abbreviations_.clear();
  return abbreviations_.emplace(std::u16string(text), dictionary_.abbreviate(text)).first->second;
}

void paver::setParam(std::int32_t index, std::int32_t value) {
  if (index < 0 || index >= kParamCount) return;
  params_[static_cast<std::size_t>(index)].value = value;
}

std::int32_t paver::measureText(category& kind, std::u16string_view text, std::vector<std::int32_t>& advances) {
  kind.charWidths(text, advances);
  return roundedWidth(advances);
}

std::int32_t paver::copyAdvances(const std::vector<std::int32_t>& from, std::size_t first, std::size_t count,
                                 std::vector<std::int32_t>& advances) {
  advances.assign(from.begin() + static_cast<std::ptrdiff_t>(first),
                  from.begin() + static_cast<std::ptrdiff_t>(first + count));
  return roundedWidth(advances);
}

void paver::placePointLabel(category& kind, std::u16string_view text, TmPoint<int> point) {
  const std::int32_t w = kind.textWidth(text);
  placeHorizontal(kind, text, w, {point.x + px(kind.haloX()) - px(unsignedHalf(w)), point.y});
}

std::int32_t paver::labelHeight(category& kind) { return px(kind.lineHeight() + 2 * kind.haloY()); }

void paver::placeHorizontal(category& kind, std::u16string_view text, std::int32_t textWidth, TmPoint<int> at) {
  const std::int32_t halo = kind.haloX();
  const std::int32_t width = px(textWidth + 2 * halo);
  const std::int32_t height = labelHeight(kind);
  labelCase& label = scratchLabel(text);
  label.setHorizontal(width, height, {at.x - px(halo), at.y});
  commit(kind, label, false);
}

void paver::placeNameAtPoint(category& kind, std::u16string_view text, TmPoint<int> at) {
  labelCase& label = scratchLabel(text);
  label.setHorizontal(px(kind.textWidth(text)), px(kind.lineHeight()), at);
  commit(kind, label, false);
}

void paver::placeAtLineMiddles(category& kind, std::u16string_view text, const geometry::VectorUnitor& lines) {
  for (std::uint32_t slot = 0; slot < lines.slotCount(); ++slot) {
    if (lines.view(slot).count() == 0) continue;
    const layVector line(lines.view(slot), kNoSampling);
    placeHorizontal(kind, text, kind.textWidth(text), line.pointAt(unsignedHalf(line.length()), false));
  }
}

void paver::placeLineName(category& kind, std::u16string_view text, const geometry::VectorUnitor& lines) {
  const bool oncePerName = param(kOncePerName) != 0;
  if (oncePerName) {
    // Counted before any attempt: a name whose placement failed is not
    // tried again in this frame.
    if (std::find(placedNames_.begin(), placedNames_.end(), text) != placedNames_.end()) return;
    placedNames_.emplace_back(text);
  }
  std::vector<std::int32_t>& advances = nameAdvances_;
  const std::int32_t width = measureText(kind, text, advances);
  for (std::uint32_t slot = 0; slot < lines.slotCount(); ++slot) {
    if (lines.view(slot).count() == 0) continue;
    layVector& line = line_;
    line.rebuild(lines.view(slot), param(kSampleStep));
    if (oncePerName) {
      TmPoint<int> p = line.midPoint();
      if (p.y >= param(kOnceLift)) p.y -= param(kOnceLift);
      placeNameAtPoint(kind, text, p);
      return;
    }
    if (param(kLengthMargin) + width < line.length()) {
      repeatAlongLine(kind, text, line, advances, width);
    } else if (param(kFallbackChain) != 0) {
      placeFallback(kind, text, advances, line);
    }
  }
}

void paver::repeatAlongLine(category& kind, std::u16string_view text, const layVector& line,
                            const std::vector<std::int32_t>& advances, std::int32_t width) {
  const auto length = static_cast<std::uint32_t>(line.length());
  std::uint32_t copies = length / static_cast<std::uint32_t>(param(kRepeatGap) + width);
  if (copies == 0) copies = 1;
  const std::uint32_t step = length / copies;
  std::uint32_t centre = step / 2;
  for (std::uint32_t i = 0; i < copies; ++i, centre += step) {
    placeAlong(kind, text, line, static_cast<std::int32_t>(centre), advances, width);
  }
}

bool paver::chooseAlong(labelCase& label, category& kind, const layVector& line, std::int32_t centre,
                        const std::vector<std::int32_t>& advances, std::int32_t width) {
  // The candidates are tried best first, as commit tries them, but each is
  // built only when its turn comes: most labels take one of the first.
  std::vector<laytext_engine::layPosition>& positions = positions_;
  labelCase::scorePositions(width, line, param(kQualityWeight), centre, param(kDistanceWeight), positions);
  if (positions.empty() || param(kMaxCandidates) <= 0) {
    label.candidates.clear();
    return false;
  }
  const std::int32_t height = px(kind.haloY() + kind.lineHeight());
  const bool straight = param(kStraightRuns) == 1;
  const auto freeAt = [&](const laytext_engine::layPosition& position) {
    // The one candidate is rebuilt in place, its fragments' storage reused.
    label.candidates.resize(1);
    label.candidates.front().buildAlong(advances, height, line, position, straight, glyphPoints_);
    return !collider_.collides(label);
  };
  // A best position whose score no other shares heads any ranking: when it
  // is free, the ranking of the others is not needed.
  const auto best = std::max_element(positions.begin(), positions.end(), [](const auto& x, const auto& y) {
    return x.score < y.score;
  });
  const bool unique = std::count_if(positions.begin(), positions.end(),
                                    [&](const auto& p) { return p.score == best->score; }) == 1;
  std::size_t rank = 0;
  if (unique) {
    if (freeAt(*best)) return true;
    // While the next best score is held by one position, that position is
    // the next in any ranking, keepBest's included: it is found by a scan
    // that leaves the positions in their order, and the ranking, whose
    // order among equal scores depends on all of them, is made only when a
    // tie or many places taken call for it.
    const auto ranked = std::min<std::size_t>(positions.size(), static_cast<std::size_t>(param(kMaxCandidates)));
    std::int32_t above = best->score;
    for (rank = 1; rank < ranked && rank < kScannedRanks; ++rank) {
      const laytext_engine::layPosition* next = nullptr;
      bool tied = false;
      for (const laytext_engine::layPosition& p : positions) {
        if (p.score >= above) continue;
        if (next == nullptr || p.score > next->score) {
          next = &p;
          tied = false;
        } else if (p.score == next->score) {
          tied = true;
        }
      }
      if (next == nullptr || tied) break;
      if (next->score < 0) {
        label.candidates.clear();
        return false;
      }
      if (freeAt(*next)) return true;
      above = next->score;
    }
  }
  labelCase::keepBest(positions, param(kMaxCandidates));
  for (; rank < positions.size(); ++rank) {
    if (rank > 0 && positions[rank].score < 0) break;
    if (freeAt(positions[rank])) return true;
  }
  label.candidates.clear();
  return false;
}

bool paver::placeAlong(category& kind, std::u16string_view text, const layVector& line, std::int32_t centre,
                       const std::vector<std::int32_t>& advances, std::int32_t width) {
  labelCase& label = scratchLabel(text);
  if (!chooseAlong(label, kind, line, centre, advances, width)) return false;
  file(kind, label);
  return true;
}

labelCase& paver::scratchLabel(std::u16string_view text) {
  label_.text.assign(text);
  return label_;
}

std::vector<labelCase>& paver::groupOf(category& kind) {
  // A frame has a few categories, and runs of labels of one of them.
  for (auto group = placed_.rbegin(); group != placed_.rend(); ++group) {
    if (group->kind == &kind) return group->labels;
  }
  placed_.push_back({&kind, {}});
  return placed_.back().labels;
}

const labelCase& paver::keep(category& kind, labelCase& label) {
  label.keepCurrent();
  std::vector<labelCase>& labels = groupOf(kind);
  labels.push_back(std::move(label));
  return labels.back();
}

void paver::file(category& kind, labelCase& label) { collider_.insert(keep(kind, label)); }

bool paver::commit(category& kind, labelCase& label, bool stopAtNegative) {
  while (collider_.collides(label)) {
    if (!label.popCandidate()) return false;
    if (stopAtNegative && label.currentScore() < 0) return false;
  }
  if (label.candidates.empty()) return false;
  file(kind, label);
  return true;
}

void paver::placeFallback(category& kind, std::u16string_view text, const std::vector<std::int32_t>& textAdvances,
                          const layVector& line) {
  const std::int32_t length = line.length();
  const std::int32_t margin = param(kLengthMargin);
  const std::u16string& abbreviation = abbreviationOf(text);
  std::vector<std::int32_t>& advances = fallbackAdvances_;

  if (abbreviation != text) {
    const std::int32_t width = measureText(kind, abbreviation, advances);
    if (margin + width < length) {
      placeAlong(kind, abbreviation, line, length / 2, advances, width);
      return;
    }
  }

  std::u16string& first = firstLine_;
  std::u16string& second = secondLine_;
  if (splitInTwoLines(text, first, second)) {
    std::vector<std::int32_t>& secondAdvances = secondAdvances_;
    // The lines are the text less the separator between them.
    const std::int32_t firstWidth = copyAdvances(textAdvances, 0, first.size(), advances);
    const std::int32_t secondWidth =
        copyAdvances(textAdvances, text.size() - second.size(), second.size(), secondAdvances);
    // Both lines lie on the chord moved across it, which keeps its length:
    // lines that cannot fit are not laid out.
    const TmPoint<int> from = line[0];
    const TmPoint<int> to = line[line.count() - 1];
    const TmPoint<int> chord[2] = {from, to};
    const std::int32_t chordLength = geometry::VectorC(chord, 2).length();
    if (margin + firstWidth < chordLength && margin + secondWidth < chordLength) {
      const std::int32_t h = px(kind.lineHeight());
      layVector side0(line);
      layVector side1(line);
      side0.toOffsetChord(h, 0);
      side1.toOffsetChord(h, 1);
      // The first line goes on the upper piece (for a vertical chord the
      // one on the right).
      const bool rightward = from.x < to.x || (from.x == to.x && from.y < to.y);
      const layVector& upper = rightward ? side1 : side0;
      const layVector& lower = rightward ? side0 : side1;
      placeTwoLines(kind, first, upper, side0.length() / 2, advances, firstWidth, second, lower,
                    side1.length() / 2, secondAdvances, secondWidth);
      return;
    }
  }

  // A variant measures like `kind` itself until it grows, and the earlier
  // stages tried that; the copy can grow exactly when `kind` can.
  if (!kind.canGrow()) return;
  std::unique_ptr<category> variant = kind.clone();
  std::int32_t steps = 0;
  while (variant->canGrow()) {
    variant->grow();
    ++steps;
    const std::int32_t width = measureText(*variant, text, advances);
    if (margin + width < length) {
      placeAlong(variantFor(kind, std::move(variant), steps), text, line, length / 2, advances, width);
      return;
    }
  }
  const std::int32_t width = measureText(*variant, abbreviation, advances);
  if (margin + width < length) {
    placeAlong(variantFor(kind, std::move(variant), steps), abbreviation, line, length / 2, advances, width);
  }
}

void paver::placeTwoLines(category& kind, std::u16string_view first, const layVector& upper, std::int32_t upperCentre,
                          const std::vector<std::int32_t>& firstAdvances, std::int32_t firstWidth,
                          std::u16string_view second, const layVector& lower, std::int32_t lowerCentre,
                          const std::vector<std::int32_t>& secondAdvances, std::int32_t secondWidth) {
  labelCase firstLabel{std::u16string(first)};
  if (!chooseAlong(firstLabel, kind, upper, upperCentre, firstAdvances, firstWidth)) return;
  // The first line's space is taken for this frame even when the second
  // finds no room: half a name is no label.
  collider_.insert(firstLabel);
  labelCase secondLabel{std::u16string(second)};
  if (!chooseAlong(secondLabel, kind, lower, lowerCentre, secondAdvances, secondWidth)) return;
  keep(kind, firstLabel);
  file(kind, secondLabel);
}

category& paver::variantFor(category& kind, std::unique_ptr<category> variant, std::int32_t steps) {
  std::vector<std::unique_ptr<category>>& list = variants_[&kind];
  if (list.size() < static_cast<std::size_t>(steps)) list.resize(static_cast<std::size_t>(steps));
  std::unique_ptr<category>& entry = list[static_cast<std::size_t>(steps - 1)];
  if (!entry) entry = std::move(variant);
  return *entry;
}

void paver::placeEndTexts(category& kind, const std::array<std::u16string, 4>& texts, const geometry::VectorC& line) {
  std::array<std::vector<std::int32_t>, 4> advances;
  std::array<std::int32_t, 4> widths{};
  for (std::size_t i = 0; i < 4; ++i) widths[i] = measureText(kind, texts[i], advances[i]);
  const std::int32_t length = line.count() < 2 ? 0 : line.length();
  const auto grown = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(std::floor(1.2 * std::max(a, b) + 0.5));
  };
  const std::int32_t e = grown(widths[0], widths[1]);
  const std::int32_t d = grown(widths[2], widths[3]);
  const std::int32_t gap = px(kind.textGap());
  if (e + d + 2 * gap > length || line.count() < 2) return;

  const layVector lv(line, kNoSampling);
  const std::int32_t offset = px(unsignedHalf(kind.lineHeight()) + kind.textGap());
  // Text i on `piece` when the piece is longer than the text.
  const auto placeOn = [&](std::size_t i, const geometry::Vector& piece) {
    if (texts[i].empty()) return;
    const layVector sampled(piece, param(kSampleStep));
    if (sampled.length() > widths[i]) placeAlong(kind, texts[i], sampled, widths[i] / 2, advances[i], widths[i]);
  };
  // Texts i and i + 1 beside the line's first `span` pixels read from its
  // start (i on the first piece), or from its end (i on the second piece),
  // so that t0 and t2 lie on one side of the line.
  const auto placePair = [&](std::int32_t span, bool reversed, std::size_t i) {
    if (span == 0) return;
    geometry::Vector first;
    geometry::Vector second;
    laytext_engine::parallelPieces(lv.pointAt(gap, reversed), lv.pointAt(gap + span, reversed), first, second,
                                   offset);
    placeOn(i, reversed ? second : first);
    placeOn(i + 1, reversed ? first : second);
  };
  placePair(e, false, 0);
  placePair(d, true, 2);
}

void paver::drawAll() {
  for (auto& [kind, labels] : placed_) {
    kind->place(view_);
    for (const labelCase& label : labels) label.draw(*kind);
    kind->touch();
  }
}

}  // namespace laytext
