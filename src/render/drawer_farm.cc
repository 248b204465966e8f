/*
 * Keeps one map category's drawers in an ordered map and derives what painting needs: the class
 * mask, the zoom range, and colour and pattern tables indexed by model class. Drawers enter
 * through addDrawer; beginFrame then selects their steps and must run before drawerFor, halfWidth
 * and drawsPlain, which pass over drawers without a current step. Property access moves a drawer
 * to the step at its lowest zoom, so another beginFrame is needed before painting. Writes to a
 * zoom limit end in recomputeZoomRange, whose result isActive tests.
 */
#include "render/drawer_farm.h"

#include <algorithm>
#include <limits>

#include "foundation/logger.h"
#include "foundation/number_text.h"
#include "foundation/tuple.h"
#include "render/drawer.h"
#include "render/drawer_words.h"
#include "render/embosser.h"
#include "render/font_pool.h"

namespace ptolemaios {

namespace {

// The layer byte holds 63 line layers (index mode) or 6 area bits.
constexpr std::int32_t kLastLineClass = 62;
constexpr std::int32_t kLastAreaClass = 5;

// Whether the property limits a drawer's zooms, on which the farm's zoom
// range depends.
bool isZoomLimit(Drawer::Property property) {
  return property == Drawer::Property::kZoomMin || property == Drawer::Property::kZoomMax;
}

}  // namespace

DrawerFarm::DrawerFarm(std::uint16_t category, const FarmSettings* settings) : classMask_(category) {
  if (settings != nullptr) settings_ = *settings;
}

// Defined here because the header only forward-declares Drawer, and unique_ptr needs the complete
// type to delete it.
DrawerFarm::~DrawerFarm() = default;

void DrawerFarm::addDrawer(std::unique_ptr<Drawer> drawer) {
  Drawer& d = *drawer;
  if ((d.kind() == drawer_kind::kLine && d.modelClass() > kLastLineClass) ||
      (d.kind() == drawer_kind::kArea && d.modelClass() > kLastAreaClass)) {
    logWarning(Logger::instance(), false, u"Drawer of class %d in category %d cannot be drawn", d.modelClass(),
               static_cast<int>(category()));
  }
  DrawerKey key{static_cast<std::uint16_t>(d.modelClass()), d.kind(), d.purpose()};
  drawers_[key] = std::move(drawer);
  // Returning here also leaves the class tables unsized for a hidden drawer's class, so later
  // writes to them must check the size first.
  if (d.status() == drawer_status::kHidden) return;
  minZoom_ = std::min(minZoom_, d.minZoom());
  maxZoom_ = std::max(maxZoom_, d.maxZoom());
  if (d.modelClass() > maxClass_) {
    maxClass_ = d.modelClass();
    // Class 4 as the new highest gives 15 colours, indices 0 to 14, and 5 patterns. assign
    // discards what was noted before, so a drawer added in mid-frame needs another beginFrame.
    classColours_.assign(3 * static_cast<std::size_t>(maxClass_) + 3, nolt::Colour::transparent());
    classPatterns_.assign(static_cast<std::size_t>(maxClass_) + 1, nullptr);
  }
}

void DrawerFarm::setClassColour(std::size_t index, nolt::Colour colour) {
  if (classColours_.size() <= index) classColours_.resize(index + 1, nolt::Colour::transparent());
  classColours_[index] = colour;
}

void DrawerFarm::beginFrame(std::int32_t zoom) {
  std::fill(classPatterns_.begin(), classPatterns_.end(), nullptr);
  classMask_.clearAll();
  zoom_ = zoom;
  for (auto& [key, drawer] : drawers_) {
    // A drawer without a step adds nothing to the mask, but colours its class got in an earlier
    // frame stay in the table; the mask, not the colours, tells which classes have a style now.
    if (!drawer->selectStep(zoom)) continue;
    std::int32_t c = drawer->modelClass();
    classMask_.setClass(static_cast<std::uint32_t>(c));
    if (drawer->kind() == drawer_kind::kLine || drawer->kind() == drawer_kind::kArea) {
      // Line and area drawers of one class share these entries, and the last in key order wins: a
      // line (kind 3) is overwritten by an area (kind 4).
      setClassColour(3 * static_cast<std::size_t>(c), drawer->colour(200, nolt::Colour()));
      setClassColour(3 * static_cast<std::size_t>(c) + 1, drawer->colour(201, nolt::Colour()));
    }
  }
}

bool DrawerFarm::isActive() const { return !settings_.disabled && minZoom_ <= zoom_ && zoom_ < maxZoom_; }

Drawer* DrawerFarm::drawerFor(std::int32_t modelClass, std::int32_t kind, std::int32_t purpose) {
  auto found = drawers_.find(DrawerKey{static_cast<std::uint16_t>(modelClass), kind, purpose});
  if (found == drawers_.end() || !found->second->hasStep()) return nullptr;
  Drawer& drawer = *found->second;
  if (kind == drawer_kind::kLine || kind == drawer_kind::kArea) {
    auto c = static_cast<std::size_t>(modelClass);
    setClassColour(3 * c + 2, drawer.colour(202, nolt::Colour()));
    FontPool& pool = drawer.pool();
    std::int32_t index = drawer.resourceId(301);
    // A missing or out-of-range pattern index falls back to stamp 0. The table keeps a bare
    // pointer to the pool's stamp, so it must not outlive it.
    const Embosser& pattern = pool.stampAt(index >= 0 && index < pool.stampCount() ? index : 0);
    if (pattern.kind() == Embosser::kRaster) {
      if (classPatterns_.size() <= c) classPatterns_.resize(c + 1, nullptr);
      classPatterns_[c] = &pattern;
    }
  }
  return &drawer;
}

std::int32_t DrawerFarm::halfWidth(std::int32_t kind) const {
  if (kind == drawer_kind::kArea) return 1;
  if (kind != drawer_kind::kLine) return 0;
  std::int32_t widest = 0;
  for (const auto& [key, drawer] : drawers_) {
    if (key.kind == drawer_kind::kLine && drawer->hasStep()) widest = std::max(widest, drawer->styleValue(105, 1));
  }
  // Rounds up: width 5 gives 3, width 4 gives 2, and no line with a step gives 0.
  return (widest + 1) / 2;
}

bool DrawerFarm::drawsPlain(std::int32_t kind) const {
  constexpr std::int32_t kEndSquare = 1;
  constexpr std::int32_t kEndTrapezium = 2;
  for (const auto& [key, drawer] : drawers_) {
    if (key.kind != kind || !drawer->hasStep()) continue;
    // The pattern drawerFor would note.
    FontPool& pool = drawer->pool();
    const std::int32_t index = drawer->resourceId(301);
    if (pool.stampAt(index >= 0 && index < pool.stampCount() ? index : 0).kind() != Embosser::kIdentity) return false;
    // Id 107 is an end type only for lines, so the kind is checked before its value counts.
    const std::int32_t end = drawer->styleValue(107, 0);
    if (kind == drawer_kind::kLine && (end == kEndSquare || end == kEndTrapezium)) return false;
  }
  return true;
}

DrawerFarm::DrawerMap::const_iterator DrawerFarm::firstOfClass(std::int32_t modelClass) const {
  // Without this check the cast would wrap: 65536 would find class 0, and -1 class 65535.
  if (modelClass < 0 || modelClass > 0xFFFF) return drawers_.end();
  // Keys order by class first: a class's drawers are one run from here.
  constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
  // For an absent class this is the first drawer of a higher class or end(), so callers compare
  // the class before using it.
  return drawers_.lower_bound(DrawerKey{static_cast<std::uint16_t>(modelClass), kLeast, kLeast});
}

// Key order puts the lower kind first, so a class with main text (1) and area (4) drawers answers
// with the text drawer. A current step is not required.
Drawer* DrawerFarm::mainDrawerOf(std::int32_t modelClass) const {
  for (auto at = firstOfClass(modelClass); at != drawers_.end() && at->first.modelClass == modelClass; ++at) {
    if (at->first.purpose == drawer_purpose::kMain) return at->second.get();
  }
  return nullptr;
}

void DrawerFarm::recomputeZoomRange() {
  // Starts from the empty range because a changed limit may narrow it, which addDrawer's widening
  // alone cannot do.
  minZoom_ = 2147483647;
  maxZoom_ = 0;
  for (const auto& [key, drawer] : drawers_) {
    minZoom_ = std::min(minZoom_, drawer->minZoom());
    maxZoom_ = std::max(maxZoom_, drawer->maxZoom());
  }
}

std::vector<Drawer*> DrawerFarm::collectDrawers(std::int32_t modelClass, std::int32_t purpose) const {
  std::vector<Drawer*> found;
  if (modelClass == -1) {
    for (const auto& [key, drawer] : drawers_) {
      if (purpose == 0 || key.purpose == purpose) found.push_back(drawer.get());
    }
    return found;
  }
  for (auto at = firstOfClass(modelClass); at != drawers_.end() && at->first.modelClass == modelClass; ++at) {
    if (purpose == 0 || at->first.purpose == purpose) found.push_back(at->second.get());
  }
  return found;
}

void DrawerFarm::copyFrom(const DrawerFarm& other) {
  settings_ = other.settings_;
  minZoom_ = other.minZoom_;
  maxZoom_ = other.maxZoom_;
  for (auto& [key, drawer] : drawers_) {
    // Kind is not matched: front() is the source with the lowest kind. A drawer without a source
    // keeps its own style.
    std::vector<Drawer*> sources = other.collectDrawers(key.modelClass, key.purpose);
    if (!sources.empty()) drawer->copy(*sources.front());
  }
  beginFrame(other.zoom_);
}

std::u16string DrawerFarm::drawerPropertyText(Drawer& drawer, std::u16string_view name) const {
  return drawer.propertyText(name);
}

bool DrawerFarm::setDrawerProperty(Drawer& drawer, std::u16string_view name, std::u16string_view value) {
  const Drawer::Property property = Drawer::propertyOf(name);
  bool done = drawer.setProperty(property, value);
  if (isZoomLimit(property)) recomputeZoomRange();
  return done;
}

std::u16string DrawerFarm::propertyText(std::uint16_t modelClass, std::u16string_view rawName) const {
  if (modelClass != kFarmClass) {
    Drawer* drawer = mainDrawerOf(modelClass);
    return drawer == nullptr ? std::u16string() : drawerPropertyText(*drawer, rawName);
  }
  if (drawer_words::isName(rawName, u"data_meaning")) {
    Drawer* drawer = mainDrawerOf(0);
    return drawer == nullptr ? std::u16string() : nolt::Tuple::PrintValue(drawer_words::kKind, drawer->kind());
  }
  if (drawer_words::isName(rawName, u"num_id")) return nolt::formatInt(category());
  if (drawer_words::isName(rawName, u"disabled")) return nolt::yesNoText(settings_.disabled);
  if (drawer_words::isName(rawName, u"frame_zoom")) return nolt::formatMinMax(settings_.frameZoom);
  if (drawer_words::isName(rawName, u"opacity")) return nolt::formatInt(settings_.opacity);
  if (drawer_words::isName(rawName, u"label_rank")) return nolt::formatInt(labelRank());
  return std::u16string();
}

bool DrawerFarm::setProperty(std::uint16_t modelClass, std::u16string_view rawName, std::u16string_view value) {
  if (modelClass != kFarmClass) {
    Drawer* drawer = mainDrawerOf(modelClass);
    return drawer != nullptr && setDrawerProperty(*drawer, rawName, value);
  }
  // The farm's own settings return true for any text. num_id and data_meaning have no branch here,
  // so they go on to the drawers, which refuse them as unknown names.
  if (drawer_words::isName(rawName, u"disabled")) {
    settings_.disabled = nolt::parseYesNo(value);
    return true;
  }
  if (drawer_words::isName(rawName, u"frame_zoom")) {
    settings_.frameZoom = nolt::parseMinMax(value);
    return true;
  }
  if (drawer_words::isName(rawName, u"opacity")) {
    settings_.opacity = nolt::parseWideInt(value);
    return true;
  }
  if (drawer_words::isName(rawName, u"label_rank")) {
    settings_.labelRank = nolt::parseWideInt(value);
    return true;
  }
  // The farm's zoom range is worked out once, when the drawers have the
  // value (or one refused it), not again after each drawer: a highlight
  // sets both zoom limits on a copy of the roads' drawers.
  const Drawer::Property property = Drawer::propertyOf(rawName);
  // all_of stops at the first refusal, so drawers before it keep the new value; with no main
  // drawer the result is true.
  const bool done = std::ranges::all_of(collectDrawers(-1, drawer_purpose::kMain),
                                        [&](Drawer* drawer) { return drawer->setProperty(property, value); });
  if (isZoomLimit(property)) recomputeZoomRange();
  return done;
}

}  // namespace ptolemaios
