/*
 * Keeps a highlight's visibility and colour as attributes of the object itself, so the record
 * index handed to the getters and setters goes unused. Reading leaves a missing attribute missing,
 * while writing creates it. Actions are split by index at a count taken during construction, and
 * those below it go to the base. New records carry highlight category 0 until they are first
 * shown.
 */
#include "userobjects/highlights_profile.h"

#include "mapdata/MpvData.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"

namespace kanagom {

namespace {

const profile::attrTableEntry kHighlightAttributes[] = {
    {"visible", 5, nullptr, u"Highlight visible", -1, nullptr, 1, nullptr, 0},
    {"color", 1, nullptr, u"Highlight color", -1, nullptr, 1, nullptr, 0},
    {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

// The object's attribute `name`, null when it has none.
const attribute* find(const usrObject& object, const std::string& name) {
  return object.hasAttribute(name) ? &object.attpByName(name) : nullptr;
}

}  // namespace

// The base constructor has finished when actCount() runs and this class's own table is not yet
// defined, so the count marks where the base's actions end.
HighlightsProfile::HighlightsProfile(tube* engine)
    : AHighlightsProfile(engine), baseActionCount_(static_cast<std::int32_t>(actCount())) {
  defineFromTable(kHighlightAttributes, nullptr, true);
}

HighlightsProfile::~HighlightsProfile() = default;

std::string HighlightsProfile::profileName() const { return "highlights"; }

bool HighlightsProfile::reservedQuery(const attribute&, attribute&) { return false; }

bool HighlightsProfile::applyAction(usrObject& object, std::int32_t action, usrObject* other) {
  if (action < 0) return false;
  if (action < baseActionCount_) return AHighlightsProfile::applyAction(object, action, other);
  // An index past the base's actions succeeds without touching the object, although
  // isActionAvailable answers false for it.
  return true;
}

bool HighlightsProfile::isActionAvailable(usrObject& object, std::int32_t action) {
  if (action < 0 || action >= baseActionCount_) return false;
  return AHighlightsProfile::isActionAvailable(object, action);
}

bool HighlightsProfile::isVisible(usrObject& object, std::uint32_t) {
  const attribute* visible = find(object, "visible");
  // An object without the attribute counts as hidden.
  return visible != nullptr && visible->valueBool(false);
}

void HighlightsProfile::setVisible(usrObject& object, std::uint32_t, bool visible) {
  object.attrOrCreate("visible").setBool(visible);
}

std::uint32_t HighlightsProfile::color(usrObject& object, std::uint32_t) {
  const attribute* colour = find(object, "color");
  return colour == nullptr ? 0 : colour->valueUint(0);
}

void HighlightsProfile::setColor(usrObject& object, std::uint32_t, std::uint32_t colour) {
  object.attrOrCreate("color").setUint(colour);
}

void HighlightsProfile::appendRecord(std::uint32_t entry, const magma::MpvIds& element, std::uint32_t,
                                     std::vector<std::uint16_t>& data) {
  // Entry 65538 (0x10002) is stored as 1, 2. The number of values must stay equal to
  // recordWidth().
  data.insert(data.end(), {static_cast<std::uint16_t>(entry >> 16), static_cast<std::uint16_t>(entry & 0xFFFF), 0,
                           element.sheet, element.plot, element.entity, element.category});
}

}  // namespace kanagom
