/*
 * Shows, hides, recolours, zooms to and removes groups of map elements by running operations of
 * the "EffectorMeat" effector. A group's records lie in its object's "highlight_data" as flat rows
 * of 16-bit numbers, each naming an entry, an element and the highlight category it is shown
 * under, 0 while it has none. objectCategories_ shares these categories within an object and
 * counts their users. A new group takes three steps: openGroup stores the object and blocks
 * redraw, addHighlightEntry collects rows aside, and commitGroup writes and shows them and ends
 * the block.
 */
#include "userobjects/highlight_groups.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/colour.h"
#include "foundation/map_data_sets.h"
#include "foundation/site_log.h"
#include "mapdata/MpvData.h"
#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"

namespace kanagom {

namespace {

constexpr const char* kGroupMeatName = "EffectorMeat";
// The model class that addresses a drawer farm as a whole.
constexpr std::uint32_t kGroupWholeFarm = 65535;
// The fill colour of a group whose colour text is not six digits.
constexpr std::uint32_t kDefaultFill = 0xD05020;

const profile::attrTableEntry kGroupAttributes[] = {
    {"group_name", 9, nullptr, u"User objects group name", 64, nullptr, 0, nullptr, 0},
    {"highlight_name", 9, nullptr, u"User objects highlight name", 64, nullptr, 0, nullptr, 0},
    {"highlight_data", 15, nullptr, u"Highlighted objects data", -1, nullptr, 0, nullptr, 0},
    {"expandable", 5, nullptr, u"Highlight is expandable", -1, nullptr, 0, u"0", 0},
    {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

// The order is bound to actionRows_ and availabilityRows_ in the constructor, which are indexed by
// action number: "show" stands at 1 and so runs setHighlightEntities after a check by hasMeat. An
// action added or moved here needs the same change in both. "set_data" names no effector and is
// the one action that is available without it.
const profile::actTableEntry kGroupActions[] = {
    {"set_data", nullptr, u"Set highlight data", u"Set highlights objects data"},
    {"show", kGroupMeatName, u"Show highlight", u"Show existing highlight on the map"},
    {"hide", kGroupMeatName, u"Hide highlight", u"Hide existing highlight on the map"},
    {"recolor", kGroupMeatName, u"Recolor highlight", u"Change color of existing highlight on the map"},
    {"remove", kGroupMeatName, u"Remove entities", u"Remove entities from highlight"},
    {"zoom", kGroupMeatName, u"Zoom to highlight entities", u"Zoom to highlight entities"},
    {nullptr, nullptr, nullptr, nullptr},
};

std::uint32_t groupIdOf(const usrObject& object) { return object.attpByName("_id").valueUint(0); }

// Builds a pattern with a single attribute, so a search by it looks at nothing else: "_id" picks
// one group, "_profile" the objects of a profile.
usrObjectLoose groupPatternOf(const std::string& name, const attribute& value) {
  usrObjectLoose pattern;
  pattern.attrOrCreate(name).assign(value);
  return pattern;
}

attribute elementList(const std::vector<magma::MpvIds>& elements) {
  attribute list;
  list.setMpvArray(elements);
  return list;
}

// The entry numbers of an argument object's "ids"; throws when it has none.
std::vector<std::uint32_t> idsOf(const usrObject& other) {
  const attribute& ids = other.attpByName("ids");
  return ids.isEmpty() ? std::vector<std::uint32_t>() : ids.uintArray();
}

bool isUserMapSet(std::uint16_t mapId) {
  const char* name = nolt::mapSetName(mapId);
  // The name can be null, which strcmp must not be given; a map set without a name counts as not
  // the user's.
  return name != nullptr && std::strcmp(name, "user") == 0;
}

}  // namespace

// Takes a redraw block (or adopts one taken earlier) and releases it when
// the scope ends, also when an exception passes.
class AHighlightsProfile::redrawBlock {
 public:
  redrawBlock(AHighlightsProfile& owner, bool take) : owner_(owner) {
    if (take) owner_.blockRedraw(true);
  }
  ~redrawBlock() {
    // A destructor that lets an exception out ends the program, and this one may run while another
    // exception is passing, so failures of the release are logged and go no further.
    try {
      owner_.blockRedraw(false);
    } catch (const nolt::exception& e) {
      NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    } catch (const std::exception& e) {
      NOLT_LOG_CAUGHT("std::exception& e", e.what());
    }
  }
  redrawBlock(const redrawBlock&) = delete;
  redrawBlock& operator=(const redrawBlock&) = delete;

 private:
  AHighlightsProfile& owner_;
};

// An object's "highlight_data" read record by record; a partial record at
// the end is not counted. A copy (the default) may be changed and stored
// back; records read in place are the object's own array, valid only while
// that attribute is left unchanged, and are not to be changed or stored.
class AHighlightsProfile::records {
 public:
  enum class reading { copy, inPlace };
  records(const usrObject& object, std::int32_t width, reading how = reading::copy)
      : width_(static_cast<size_t>(width)) {
    const attribute* stored = object.findAttribute("highlight_data");
    // Without stored data values_ still points at the empty own array, so the count is 0 and loops
    // over the records do nothing.
    if (stored == nullptr || stored->isEmpty()) return;
    if (how == reading::inPlace) {
      values_ = &stored->ushortArray();
    } else {
      data = stored->ushortArray();
    }
  }
  // values_ may point at this object's own data; a copied member would still refer to the source's
  // array.
  records(const records&) = delete;
  records& operator=(const records&) = delete;
  // The division drops a partial record: with a width of 8, 20 values count as 2 records.
  size_t count() const { return values_->size() / width_; }
  // The entry number is split over two values, high half first: 1 and 4464 give 65536 + 4464 =
  // 70000. Records added as one entry share it.
  std::uint32_t key(size_t i) const { return std::uint32_t{at(i, 0)} << 16 | at(i, 1); }
  // Works on the copy in data, which is empty when reading in place. Objects read in place are
  // therefore declared const, so that calls pick the overload below, which goes through values_.
  std::uint16_t& highlight(size_t i) { return data[i * width_ + 2]; }
  std::uint16_t highlight(size_t i) const { return at(i, 2); }
  magma::MpvIds element(size_t i) const {
    magma::MpvIds ids;
    ids.category = at(i, 6);
    ids.sheet = at(i, 3);
    ids.plot = at(i, 4);
    ids.entity = at(i, 5);
    return ids;
  }
  // Writes the records back into the object.
  void store(usrObject& object) const { object.attrOrCreate("highlight_data").setUshortArray(data); }

  // A copy's records; empty when read in place.
  std::vector<std::uint16_t> data;

 private:
  std::uint16_t at(size_t i, size_t position) const { return (*values_)[i * width_ + position]; }

  const std::vector<std::uint16_t>* values_ = &data;
  size_t width_;
};

// The records an action works on: every one, or those of chosen entries.
struct AHighlightsProfile::selection {
  bool all = true;
  // Sorted entry numbers.
  std::vector<std::uint32_t> keys;

  bool selects(std::uint32_t key) const { return all || std::binary_search(keys.begin(), keys.end(), key); }
  static selection of(std::vector<std::uint32_t> keys) {
    // selects uses a binary search, which needs sorted keys. Repeated keys do no harm.
    std::sort(keys.begin(), keys.end());
    return {false, std::move(keys)};
  }
  // The entry filter of "show", "hide", "recolor" and "zoom": every record
  // without argument object, else the entries of its "ids" (throws when it
  // has none); false for an empty "ids".
  static bool filter(const usrObject* other, selection& chosen);
};

bool AHighlightsProfile::selection::filter(const usrObject* other, selection& chosen) {
  if (other == nullptr) {
    chosen = selection();
    return true;
  }
  std::vector<std::uint32_t> ids = idsOf(*other);
  if (ids.empty()) return false;
  chosen = of(std::move(ids));
  return true;
}

namespace {

// Element ids sent to the map together: a batch ends before an element of
// another category than its first one's, or of another colour than the
// previous one's. It goes with the highlight category of its last record.
class elementBatch {
 public:
  // Comparing with the first element is enough, since an element of another category is never
  // added to a filled batch as long as callers ask here before add.
  bool endsBefore(const magma::MpvIds& element, std::uint32_t colour) const {
    return !elements_.empty() && (element.category != elements_.front().category || colour != colour_);
  }
  void add(const magma::MpvIds& element, std::uint32_t colour, std::uint16_t highlight) {
    elements_.push_back(element);
    colour_ = colour;
    highlight_ = highlight;
  }
  // Runs `send` (highlight category, elements) when the batch holds any,
  // then empties it.
  template <typename Send>
  void flush(Send send) {
    if (elements_.empty()) return;
    send(highlight_, elements_);
    elements_.clear();
  }

 private:
  std::vector<magma::MpvIds> elements_;
  std::uint32_t colour_ = 0;
  std::uint16_t highlight_ = 0;
};

}  // namespace

AHighlightsProfile::AHighlightsProfile(tube* engine) : profile(engine), currentGroup_(0) {
  defineFromTable(kGroupAttributes, kGroupActions, false);
  availabilityRows_ = {&AHighlightsProfile::always,  &AHighlightsProfile::hasMeat, &AHighlightsProfile::hasMeat,
                       &AHighlightsProfile::hasMeat, &AHighlightsProfile::hasMeat, &AHighlightsProfile::hasMeat};
  actionRows_ = {&AHighlightsProfile::setData, &AHighlightsProfile::setHighlightEntities,
                 &AHighlightsProfile::resetHighlightEntities, &AHighlightsProfile::recolor,
                 &AHighlightsProfile::removeEntities, &AHighlightsProfile::showPartial};
}

AHighlightsProfile::~AHighlightsProfile() = default;

std::string AHighlightsProfile::profileName() const { return "highlights_base"; }

bool AHighlightsProfile::reservedQuery(const attribute&, attribute&) { return false; }

bool AHighlightsProfile::applyAction(usrObject& object, std::int32_t action, usrObject* other) {
  if (action < 0 || static_cast<size_t>(action) >= actionRows_.size()) return false;
  return (this->*actionRows_[static_cast<size_t>(action)])(object, other);
}

bool AHighlightsProfile::isActionAvailable(usrObject& object, std::int32_t action) {
  if (action < 0 || static_cast<size_t>(action) >= availabilityRows_.size()) return false;
  return (this->*availabilityRows_[static_cast<size_t>(action)])(object);
}

bool AHighlightsProfile::attach(usrObject& object) {
  // sendSelected returns early when the object already has the wanted visibility, so a flag left
  // at true would make the first "show" after attaching do nothing.
  if (!perRecordState()) setVisible(object, 0, false);
  return true;
}

bool AHighlightsProfile::detach(usrObject& object) {
  redrawBlock block(*this, true);
  // The elements are taken off the map while their categories still exist; only then are the
  // categories released below. Hiding does not rewrite the records, so their highlight numbers are
  // still there to be read.
  resetHighlightEntities(object, nullptr);
  const records data(object, recordWidth(), records::reading::inPlace);
  std::uint32_t id = groupIdOf(object);
  // A run of records of one category releases its users at once, as
  // releasing them one by one would: the last one removes the category.
  for (size_t i = 0, end = 0; i < data.count(); i = end) {
    // Finds the end of the run that starts at i. Highlights 5, 5, 5, 7 give two calls: three users
    // of 5, then one user of 7.
    for (end = i + 1; end < data.count() && data.highlight(end) == data.highlight(i);) ++end;
    removeCategory(id, data.highlight(i), static_cast<std::uint32_t>(end - i));
  }
  return true;
}

bool AHighlightsProfile::always(usrObject&) { return true; }

bool AHighlightsProfile::hasMeat(usrObject&) { return effector(kGroupMeatName) != nullptr; }

bool AHighlightsProfile::meat(const char* name, const argList& args) { return runByName(kGroupMeatName, name, args); }

void AHighlightsProfile::blockRedraw(bool on) {
  attribute flag = attribute::fromBool(on);
  meat("block_redraw", {&flag});
}

std::uint16_t AHighlightsProfile::newHighlightCategory() {
  // The class name is qualified because inside the profile plain "effector" means the member
  // function that looks one up.
  kanagom::effector* e = effector(kGroupMeatName);
  if (e == nullptr) return 0;
  attribute result;
  if (!callOperation(operCode(e, "unused_id"), {}, result)) return 0;
  // Records hold the category in 16 bits, so the answer is cut to that size. The value 0 means no
  // category, here as in the two failures above.
  return static_cast<std::uint16_t>(result.valueUint(0) & 0xFFFF);
}

bool AHighlightsProfile::sendElements(const char* name, std::uint16_t category,
                                      const std::vector<magma::MpvIds>& elements) {
  attribute target = attribute::fromUint(category);
  attribute list = elementList(elements);
  return meat(name, {&target, &list});
}

void AHighlightsProfile::setColourParam(std::uint16_t category, const char* name, std::uint32_t colour) {
  attribute target = attribute::fromUint(category);
  attribute modelClass = attribute::fromUint(kGroupWholeFarm);
  attribute parameter = attribute::fromString(name);
  // The operation takes the colour as hex text, not as a number.
  attribute value = attribute::fromWstringTyped(nolt::Colour::fromRaw(colour).toHexText(), 9);
  meat("set_model_param", {&target, &modelClass, &parameter, &value});
}

// Records of one object with the same element category and colour share a highlight category. The
// first such record asks the map for a new one and sets its users to 1, the second gets the same
// number and raises them to 2. Each call that returns a category other than 0 must be matched by
// one user given to removeCategory.
std::uint16_t AHighlightsProfile::categoryFor(std::uint32_t objectId, std::uint16_t elementCategory,
                                              std::uint32_t colour) {
  auto key = std::make_pair(elementCategory, colour);
  auto object = objectCategories_.find(objectId);
  if (object != objectCategories_.end()) {
    auto found = object->second.find(key);
    if (found != object->second.end()) {
      ++found->second.users;
      return found->second.category;
    }
  }
  std::uint16_t category = newHighlightCategory();
  // Without a category nothing is counted, so nothing is released later.
  if (category == 0) return 0;
  objectCategories_[objectId][key] = {category, 1};
  return category;
}

void AHighlightsProfile::removeCategory(std::uint32_t objectId, std::uint16_t category, std::uint32_t users) {
  if (category == 0) return;
  auto object = objectCategories_.find(objectId);
  if (object == objectCategories_.end()) return;
  categoryMap& uses = object->second;
  auto found = std::find_if(uses.begin(), uses.end(), [category](const auto& e) { return e.second.category == category; });
  if (found == uses.end()) return;
  // With 3 users, releasing 2 leaves the category with 1; releasing 3 or more removes it from the
  // map and from the table. Unknown objects and categories are ignored above, so a number that was
  // never counted here is not removed.
  if (found->second.users > users) {
    found->second.users -= users;
  } else {
    attribute removed = attribute::fromUint(category);
    meat("remove_category", {&removed});
    uses.erase(found);
    if (uses.empty()) objectCategories_.erase(object);
  }
}

bool AHighlightsProfile::setData(usrObject& object, usrObject* other) {
  if (other == nullptr) return false;
  object.attrOrCreate("highlight_data").assign(other->attpByName("highlight_data"));
  return true;
}

bool AHighlightsProfile::setHighlightEntities(usrObject& object, usrObject* other) {
  if (effector(kGroupMeatName) == nullptr) return false;
  selection chosen;
  if (!selection::filter(other, chosen)) return false;
  return sendSelected(object, chosen, true);
}

// Shared core of "show" and "hide", also used by "recolor". It skips records that already have the
// wanted state or are not chosen, joins the others into batches and notes the new visibility as it
// goes. Returns true even when nothing had to be sent.
bool AHighlightsProfile::sendSelected(usrObject& object, const selection& chosen, bool show) {
  redrawBlock block(*this, true);
  bool perRecord = perRecordState();
  // Here visibility belongs to the whole object, so one look settles it. The redraw block taken
  // above is still released on this return.
  if (!perRecord && isVisible(object, 0) == show) return true;
  std::uint32_t id = groupIdOf(object);
  records data(object, recordWidth());
  auto send = [this, show](std::uint16_t highlight, const std::vector<magma::MpvIds>& elements) {
    sendElements(show ? "set_highlight_entity" : "reset_highlight_entity", highlight, elements);
  };
  elementBatch batch;
  // Without state per record the colour and the visibility are the
  // object's: the colour is read and the visibility set at the first
  // record sent, which is what reading and setting them at every record
  // leaves.
  bool objectDone = false;
  std::uint32_t objectColour = 0;
  for (size_t i = 0; i < data.count(); ++i) {
    std::uint32_t index = static_cast<std::uint32_t>(i);
    if ((perRecord && isVisible(object, index) == show) || !chosen.selects(data.key(i))) continue;
    if (!perRecord && !objectDone) objectColour = color(object, index);
    std::uint32_t colour = perRecord ? color(object, index) : objectColour;
    magma::MpvIds element = data.element(i);
    // The full batch must go before this record joins, because a batch is sent under the highlight
    // number of its last record.
    if (batch.endsBefore(element, colour)) batch.flush(send);
    std::uint16_t& highlight = data.highlight(i);
    // Only a record without a category asks for one. Hiding leaves the number in place, so showing
    // the record again reuses it and counts no second user.
    if (show && highlight == 0) highlight = categoryFor(id, element.category, colour);
    batch.add(element, colour, highlight);
    if (perRecord || !objectDone) setVisible(object, index, show);
    objectDone = true;
  }
  // Only showing assigns highlight numbers, so only then is there something to write back; hiding
  // leaves the stored array untouched.
  if (show) data.store(object);
  batch.flush(send);
  return true;
}

bool AHighlightsProfile::resetHighlightEntities(usrObject& object, usrObject* other) {
  // Unlike "show", "hide" answers false for an object without records, before the argument is
  // looked at.
  if (effector(kGroupMeatName) == nullptr || records(object, recordWidth(), records::reading::inPlace).count() == 0) {
    return false;
  }
  selection chosen;
  if (!selection::filter(other, chosen)) return false;
  return sendSelected(object, chosen, false);
}

// A category is tied to a colour, so recolouring hides the chosen records, gives up their
// categories, sets the new colour and shows them again under new ones. Only entries with a visible
// record are shown again; the others just keep the new colour for later.
bool AHighlightsProfile::recolor(usrObject& object, usrObject* other) {
  if (other == nullptr || effector(kGroupMeatName) == nullptr) return false;
  selection chosen;
  if (!selection::filter(other, chosen)) return false;
  // Read before anything changes, so that an argument without "color"
  // throws with the highlight as it was.
  std::uint32_t colour = other->attpByName("color").valueUint(0);
  redrawBlock block(*this, true);
  records data(object, recordWidth());
  // Visibility has to be noted now, since the hiding below clears it. Entry numbers are kept
  // rather than positions, so an entry with one visible record is shown again as a whole.
  std::vector<std::uint32_t> visibleKeys;
  for (size_t i = 0; i < data.count(); ++i) {
    if (chosen.selects(data.key(i)) && isVisible(object, static_cast<std::uint32_t>(i))) {
      visibleKeys.push_back(data.key(i));
    }
  }
  // The map is told to drop the elements under their old categories, which the next loop releases.
  // The local copy stays current because hiding does not change the records.
  if (data.count() > 0) sendSelected(object, chosen, false);
  std::uint32_t id = groupIdOf(object);
  for (size_t i = 0; i < data.count(); ++i) {
    if (!chosen.selects(data.key(i))) continue;
    removeCategory(id, data.highlight(i));
    // At 0 the record gets its category from categoryFor when it is shown next, this time by the
    // new colour; the old number would tie it to a category that may be gone.
    data.highlight(i) = 0;
    setColor(object, static_cast<std::uint32_t>(i), colour);
  }
  // sendSelected reads the records from the object, so the cleared numbers must be stored before
  // it runs.
  data.store(object);
  if (!visibleKeys.empty()) sendSelected(object, selection::of(std::move(visibleKeys)), true);
  // Read again from the object, because the new categories were stored there by sendSelected and
  // the local copy still holds zeros.
  const records shown(object, recordWidth(), records::reading::inPlace);
  std::set<std::uint16_t> categories;
  for (size_t i = 0; i < shown.count(); ++i) {
    if (chosen.selects(shown.key(i))) categories.insert(shown.highlight(i));
  }
  for (std::uint16_t category : categories) setColourParam(category, "fill_color", colour);
  return true;
}

bool AHighlightsProfile::removeEntities(usrObject& object, usrObject* other) {
  if (other == nullptr) return false;
  std::vector<std::uint32_t> ids = idsOf(*other);
  // An empty "ids" means every record here, whereas for "show", "hide", "recolor" and "zoom" it
  // means there is nothing to do and they return false.
  selection chosen = ids.empty() ? selection() : selection::of(std::move(ids));
  redrawBlock block(*this, true);
  records data(object, recordWidth());
  size_t width = static_cast<size_t>(recordWidth());
  // Without the effector the records are still cut from the object; only the messages to the map
  // are left out.
  bool tellMap = effector(kGroupMeatName) != nullptr;
  std::vector<std::uint16_t> kept;
  for (size_t i = 0; i < data.count(); ++i) {
    if (!chosen.selects(data.key(i))) {
      // Copies the whole record, all of its width, so that values this class does not read by
      // position survive as well.
      kept.insert(kept.end(), data.data.begin() + static_cast<std::ptrdiff_t>(i * width),
                  data.data.begin() + static_cast<std::ptrdiff_t>((i + 1) * width));
    } else if (tellMap) {
      sendElements("reset_highlight_entity", data.highlight(i), {data.element(i)});
    }
  }
  object.attrOrCreate("highlight_data").setUshortArray(kept);
  return true;
}

bool AHighlightsProfile::showPartial(usrObject& object, usrObject* other) {
  if (effector(kGroupMeatName) == nullptr) return false;
  selection chosen;
  if (!selection::filter(other, chosen)) return false;
  records data(object, recordWidth());
  if (data.count() == 0) return false;
  // A set, so that each highlight category is addressed once however many records share it.
  std::set<std::uint16_t> categories;
  std::vector<magma::MpvIds> elements;
  for (size_t i = 0; i < data.count(); ++i) {
    if (!chosen.selects(data.key(i))) continue;
    categories.insert(data.highlight(i));
    elements.push_back(data.element(i));
  }
  attribute list = elementList(elements);
  attribute yes = attribute::fromBool(true);
  bool ok = true;
  for (std::uint16_t category : categories) {
    attribute target = attribute::fromUint(category);
    // The call stands before "&& ok" so that it runs for the remaining categories even after one
    // has failed; the answer is true only if all succeeded.
    ok = meat("show_highlight_partial", {&target, &yes, &yes, &yes, &list}) && ok;
  }
  return ok;
}

// Returns the id of the new group, or 0 when there is no engine or effector or the object was not
// stored. A group that was opened must be passed to commitGroup, which ends the redraw block taken
// here and writes the collected records.
std::uint32_t AHighlightsProfile::openGroup(const std::u16string& groupName, const std::u16string& highlightName,
                                            const std::u16string& colourText, bool centre, bool zoomOut, bool zoomIn,
                                            bool expandable) {
  if (engine() == nullptr || effector(kGroupMeatName) == nullptr) return 0;
  usrObjectLoose values;
  values.attrOrCreate("group_name").setWstring(groupName);
  values.attrOrCreate("highlight_name").setWstring(highlightName);
  values.attrOrCreate("expandable").setBool(expandable);
  usrObject object = usrObject::withProfile(values, this);
  if (!engine()->put(object)) return 0;
  // The id is read after the engine has accepted the object; it is the key for the later calls and
  // for the search in commitGroup.
  std::uint32_t id = groupIdOf(object);
  currentGroup_ = id;
  groups_[id] = group{colourText, {}, 0, centre, zoomOut, zoomIn};
  blockRedraw(true);
  return id;
}

bool AHighlightsProfile::addHighlightEntry(const std::u16string&, const std::vector<magma::MpvIds>& elements,
                                           std::uint32_t groupId) {
  if (elements.empty()) return false;
  // Group 0 stands for the one opened last and not yet committed. With none open the look-up fails
  // and the answer is false.
  auto found = groups_.find(groupId == 0 ? currentGroup_ : groupId);
  if (found == groups_.end()) return false;
  group& g = found->second;
  std::uint32_t colour = nolt::Colour::parseHex(g.colourText, nolt::Colour::transparent()).value();
  // All elements of one call go in under the same entry number: two elements in the first call
  // both use 0, and the next call uses 1. The rows stay in the group until commitGroup, so the
  // stored object has none of them yet.
  for (const magma::MpvIds& element : elements) appendRecord(g.entryCount, element, colour, g.data);
  ++g.entryCount;
  return true;
}

// Turns each edge into a full element id of category 1 and adds them all as one entry; an empty
// list is refused by addHighlightEntry.
bool AHighlightsProfile::addHighlightIds(const std::u16string& name, const std::vector<shortIds>& edges,
                                         std::uint32_t groupId) {
  std::vector<magma::MpvIds> elements;
  elements.reserve(edges.size());
  for (const shortIds& edge : edges) {
    magma::MpvIds ids;
    ids.category = 1;
    ids.sheet = edge.first;
    ids.plot = edge.second;
    ids.entity = edge.third;
    elements.push_back(ids);
  }
  return addHighlightEntry(name, elements, groupId);
}

// Takes the id as it is: 0 does not stand for the current group here. An unknown or already
// committed id returns before the redraw block is touched, so each opened group releases its block
// once.
void AHighlightsProfile::commitGroup(std::uint32_t groupId) {
  auto found = groups_.find(groupId);
  if (found == groups_.end()) return;
  // Committing an older group leaves a newer one current.
  if (groupId == currentGroup_) currentGroup_ = 0;
  group g = std::move(found->second);
  // Forgotten before any call to the engine or the map, so a throw further on cannot leave a
  // half-committed group that accepts more entries.
  groups_.erase(found);
  // The block that openGroup took ends with this commit.
  redrawBlock block(*this, false);
  usrObjectLoose pattern = groupPatternOf("_id", attribute::fromUint(groupId));
  // A group that received no records is deleted from the engine, so no empty highlight remains.
  if (g.data.empty()) {
    engine()->deleteMatching(pattern);
    return;
  }
  // The group's object is found once and its records are set on it as
  // "set_data" sets them, then shown through its "show".
  std::vector<usrObject> stored = engine()->findMatching(pattern);
  if (stored.empty()) return;
  usrObject& object = stored.front();
  object.attrOrCreate("highlight_data").setUshortArray(std::move(g.data));
  object.tryApply("show", nullptr);
  // Read after "show", which is the step that assigns the highlight numbers and stores them;
  // before it the new records could not be sorted by category.
  const records data(object, recordWidth(), records::reading::inPlace);
  std::map<std::uint16_t, std::vector<magma::MpvIds>> byCategory;
  for (size_t i = 0; i < data.count(); ++i) byCategory[data.highlight(i)].push_back(data.element(i));
  nolt::Colour fill = nolt::Colour::parseHex(g.colourText, nolt::Colour::fromRgbValue(kDefaultFill));
  nolt::Colour frame = fill.scaled(128);
  attribute zoomIn = attribute::fromBool(g.zoomIn);
  attribute zoomOut = attribute::fromBool(g.zoomOut);
  attribute centre = attribute::fromBool(g.centre);
  // Colours and zoom are set per highlight category, so a group whose elements have several
  // element categories needs one pass for each.
  for (const auto& [category, elements] : byCategory) {
    setColourParam(category, "fill_color", fill.value());
    setColourParam(category, "frame_color", frame.value());
    attribute target = attribute::fromUint(category);
    attribute list = elementList(elements);
    meat("show_highlight_partial", {&target, &zoomIn, &zoomOut, &centre, &list});
  }
}

// Deletes each group of this profile that refers to a map outside the given set, except for maps
// of the "user" set.
void AHighlightsProfile::purgeForMaps(const std::set<std::uint16_t>& maps) {
  if (engine() == nullptr || effector(kGroupMeatName) == nullptr) return;
  std::vector<usrObject> objects = engine()->findMatching(groupPatternOf("_profile", attribute::fromString(profileName())));
  for (const usrObject& object : objects) {
    records data(object, recordWidth());
    for (size_t i = 0; i < data.count(); ++i) {
      std::uint16_t sheet = data.element(i).sheet;
      // One such record is enough to delete the whole group, including its records on maps that
      // are still present; the break then keeps the same group from being deleted twice.
      if (maps.count(sheet) == 0 && !isUserMapSet(sheet)) {
        engine()->deleteMatching(groupPatternOf("_id", attribute::fromUint(groupIdOf(object))));
        break;
      }
    }
  }
}

}  // namespace kanagom
