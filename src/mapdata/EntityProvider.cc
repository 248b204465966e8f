/*
 * Brackets each source's load with the current processor's begin and end, and supplies the point
 * buffer that the sources share. Sources reach the processor through a slot they do not own, so a
 * load acts on whatever processor that slot holds when it starts.
 */
#include "mapdata/EntityProvider.h"

#include "mapdata/EntityProcessor.h"

namespace magma {

namespace {
// The names of the geometry kinds, as the style document writes them.
const char* const kKindNames[] = {"data_meaning", "text", "icon", "line", "area"};
}  // namespace

EntityProvider::EntityProvider(int32_t providerKind, EntityProcessor* const* processorSlot, uint16_t category,
                               uint16_t sheet)
    : providerKind_(providerKind), processorSlot_(processorSlot), category_(category), sheet_(sheet) {}

std::string EntityProvider::dump() const {
  std::string text = "Category " + std::to_string(category_) + ", sheet " + std::to_string(sheet_);
  if (geometryKind_ != 0) {
    // A kind outside the table prints an empty name instead of indexing past it; kind 3 prints
    // "contains lines".
    const char* name = geometryKind_ > 0 && geometryKind_ <= kKindArea ? kKindNames[geometryKind_] : "";
    text += std::string(", contains ") + name + "s";
  }
  return text + "\n";
}

bool EntityProvider::loadInViewWrapped(int level, const LoadArea& area, const CategoryClassMask& mask) {
  // Read once, so begin and end reach the same processor even if the slot changes during the load.
  EntityProcessor* current = processor();
  if (current != nullptr) current->begin();
  bool loaded = loadInView(level, area, mask);
  if (current != nullptr) current->end();
  return loaded;
}

bool EntityProvider::loadByAddressesWrapped(const std::vector<MpvIds>& ids) {
  EntityProcessor* current = processor();
  if (current != nullptr) current->begin();
  bool loaded = loadByAddresses(ids);
  if (current != nullptr) current->end();
  return loaded;
}

geometry::PointArray& EntityProvider::decodingBuffer() {
  static geometry::PointArray buffer;
  return buffer;
}

}  // namespace magma
