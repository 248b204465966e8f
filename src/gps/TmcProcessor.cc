/*
 * Turns a decoded message into the finished record with its texts, place and expiry. process()
 * selects the location table, takes defaults from the event's row, and lets the optional fields
 * change them in the order they were sent. Only afterwards does it look up the place, because
 * control codes may have enlarged the extent. findLocation() and locationText() serve both the
 * message's own place and a destination field. Translation works on the pieces before they are
 * joined.
 */
#include "gps/TmcProcessor.h"

#include "gps/TmcEventTable.h"
#include "gps/TmcTexts.h"
#include "gps/TmcLocationDb.h"
#include "mapdata/MpvDbInfo.h"
#include "mapdata/MpvEntity.h"

namespace rdstmc {

namespace {

// The closure and restriction classes.
bool restrictsRoute(int updateClass) { return updateClass >= 5 && updateClass <= 9; }

int otherDirection(int direction) { return direction != 0 ? 0 : 1; }

// A found location without road elements counts as a miss as well, so that findLocation() tries
// the other direction.
bool usable(const TmcLocation& location) {
  return location.kind == kTmcLocationFound && !location.roadElements.empty();
}

// Swaps `value` between `a` and `b`; other values stay.
void swapBetween(int& value, int a, int b) {
  // The else matters: two separate ifs would turn a into b and straight back again.
  if (value == a) {
    value = b;
  } else if (value == b) {
    value = a;
  }
}

void applyControlCode(int code, TmcMessageRecord& record, int& extent) {
  switch (code) {
    case 0:  // urgency up one level, round
      // 1, 2, 3 become 2, 3, 1; a value outside that range stays.
      if (record.urgency >= 1 && record.urgency <= 3) record.urgency = record.urgency % 3 + 1;
      break;
    case 1:  // urgency down one level, round
      // 1, 2, 3 become 3, 1, 2.
      if (record.urgency >= 1 && record.urgency <= 3) record.urgency = (record.urgency + 1) % 3 + 1;
      break;
    case 2:
      swapBetween(record.directionality, 1, 2);
      break;
    case 3:  // dynamic and longer-lasting
      // The two pairs do not overlap, so the second swap cannot undo the first. Type 4 belongs to
      // neither and stays.
      swapBetween(record.durationType, 0, 1);
      swapBetween(record.durationType, 2, 3);
      break;
    case 4:  // spoken and unspoken
      swapBetween(record.durationType, 0, 2);
      swapBetween(record.durationType, 1, 3);
      break;
    case 5:
      record.diversion = 1;
      break;
    case 6:
      // The message itself carries an extent of 0 to 7, so 5 becomes 13 here, and 29 if code 7 is
      // sent too.
      extent += 8;
      break;
    case 7:
      extent += 16;
      break;
    default:
      break;
  }
}

const char16_t* placeholder(int kind) {
  switch (kind) {
    case kTmcLocationNotInTable:
      return u"<unknown location>";
    case kTmcLocationSpecialPurpose:
      return u"<special purpose location>";
    case kTmcLocationInterRoad:
      return u"<INTER-ROAD location>";
    case kTmcLocationAllUsers:
      return u"message for all users";
    case kTmcLocationNoTable:
      return u"<no location table data installed>";
    case kTmcLocationInvalid:
      return u"<invalid location>";
    default:
      return u"";
  }
}

constexpr uint16_t kRoadCategory = 1;
constexpr uint8_t kStopsWalk = 0x08;
constexpr size_t kNamesPerLocation = 2;

}  // namespace

// The two pointers are borrowed. If either is null, locationText() gives an empty text for a found
// location.
TmcProcessor::TmcProcessor(std::unique_ptr<ATmcLocationDb> locationDb, ATmcEntityReader* entities,
                           tie_deps::AMpvDbInfo* info, ATmcMessageBoard::TranslatorCbk& translator)
    : locationDb_(std::move(locationDb)), entities_(entities), info_(info), translator_(translator) {}

// ownInfo_ takes the raw idsCallback_ pointer and info_ is read from ownInfo_, so the three must
// be initialized in this order. The order of the members in the class decides that, not this list.
TmcProcessor::TmcProcessor(const AtlasComposer& atlas, std::u16string tmcDataPath, ATmcEntityReader& entities,
                           tie::base& base, tie_deps::DbsConfig& config, ATmcMessageBoard::TranslatorCbk& translator)
    : locationDb_(std::make_unique<TmcLocationDb>(std::move(tmcDataPath))),
      idsCallback_(std::make_unique<MpvIdsCbk>(entities)),
      ownInfo_(std::make_unique<tie_deps::MpvDbInfo>(base, config, atlas, true, idsCallback_.get())),
      entities_(&entities),
      info_(ownInfo_.get()),
      translator_(translator) {}

TmcProcessor::~TmcProcessor() = default;

magma::MpvIdsEx TmcProcessor::MpvIdsCbk::findIds(const magma::MpvIdsEx& ids, uint16_t category) {
  return entities_.findIds(ids, category);
}

std::u16string TmcProcessor::translate(const std::u16string& text) {
  return text.empty() ? text : translator_.translate(text);
}

std::u16string TmcProcessor::translate(const char16_t* text) {
  return text == nullptr ? std::u16string() : translate(std::u16string(text));
}

// Tries the wanted direction first and, if that gives nothing usable, the opposite one with
// retryExtent. The result then carries the second lookup's direction and kind, even when that one
// failed too.
TmcLocation TmcProcessor::findLocation(uint16_t code, int direction, uint16_t extent, uint16_t retryExtent) {
  TmcLocation location = locationDb_->lookup(code, direction, extent);
  if (!usable(location)) location = locationDb_->lookup(code, otherDirection(direction), retryExtent);
  return location;
}

TmcMessageRecord TmcProcessor::process(const TmcDecodedMessage& message) {
  // Has to precede the lookups below. Its answer is not needed: without an open table lookup()
  // reports a kind of its own, which locationText() turns into a placeholder.
  locationDb_->selectTable(message.locationTableId);
  const TmcEventRow& row = tmcEventLookup(message.event);
  TmcMessageRecord record;
  record.urgency = row.urgency;
  record.nature = row.nature;
  record.durationText = translate(tmcDurationText(row.nature, row.durationType, message.duration));
  record.durationType = row.durationType;
  record.directionality = row.directionality;
  record.updateClass = row.updateClass;
  record.diversion = message.diversion;
  record.routingRelevance = restrictsRoute(row.updateClass) ? 1 : 2;

  const std::u16string dayWord = translate(u"day(s)");
  const std::u16string hourWord = translate(u"hour(s)");
  int extent = message.extent;
  std::u16string quantifier;
  std::u16string extra;
  for (const auto& [label, value] : message.optionalFields) {
    switch (label) {
      case 0:
        // Replaces the text made from message.duration above. Label 8 writes the same field, so
        // the later of the two wins.
        record.durationText = translate(tmcDurationText(row.nature, row.durationType, value));
        break;
      case 1:
        applyControlCode(value, record, extent);
        break;
      case 3: {
        std::u16string speed = tmcSpeedLimitText(value);
        if (!speed.empty()) extra += u"; " + translate(u"Speed limit advice:") + u" " + speed + translate(u"km/h");
        break;
      }
      case 4:
      case 5:
        // Only kept for now, as the event text is put together after the loop. A second quantifier
        // replaces the first.
        quantifier = tmcQuantifierText(row.quantifierType, value);
        break;
      case 7:
        extra += u"; " + translate(u"Start time") + u": " + translate(tmcStartStopText(value, dayWord, hourWord));
        break;
      case 8:
        record.durationText = translate(tmcStartStopText(value, dayWord, hourWord));
        break;
      case 9: {
        const TmcEventRow& added = tmcEventLookup(static_cast<uint16_t>(value));
        std::u16string text = translate(added.textWithoutQuantifier);
        if (!text.empty()) extra += u"; " + text;
        // Can only raise the relevance: an additional event outside the restricting classes leaves
        // a 1 from the main event alone.
        if (restrictsRoute(added.updateClass)) record.routingRelevance = 1;
        break;
      }
      case 11: {
        uint16_t code = static_cast<uint16_t>(value);
        TmcLocation destination = findLocation(code, message.direction, 0, 0);
        // A destination that cannot be resolved is left out rather than shown as a placeholder.
        if (!usable(destination)) break;
        std::u16string text = locationText(destination);
        if (!text.empty()) extra += u"; " + translate(u"Towards:") + u" " + text;
        break;
      }
      default:
        break;
    }
  }

  record.locationText.clear();
  // With a sent extent of 5 and control code 6, the first try uses 13 and the try in the other
  // direction goes back to 5.
  record.location = findLocation(message.location, message.direction, static_cast<uint16_t>(extent), message.extent);
  record.locationText = locationText(record.location);
  // The text with the quantifier's place reads whole only with a quantifier.
  if (row.quantifierType != kTmcNoQuantifier && !quantifier.empty()) {
    // Translating before filling means that the translator sees the fixed pattern, not one that
    // varies with the quantifier.
    record.text = fillTemplate(translate(row.text), translate(quantifier));
  } else {
    record.text = translate(row.textWithoutQuantifier);
  }
  record.text += extra;
  record.expiry = tmcExpirySeconds(nolt::PackedDateTime::nowLocal(), row.durationType != 0, message.duration);
  return record;
}

std::u16string TmcProcessor::locationText(const TmcLocation& location) {
  if (location.kind != kTmcLocationFound) return placeholder(location.kind);
  std::u16string text;
  if (entities_ == nullptr || info_ == nullptr) return text;
  // An element with texts overwrites the names found before it, so the last such element wins. The
  // walk ends after the first existing entity with kStopsWalk set.
  for (const RoadElementId& element : location.roadElements) {
    magma::MpvEntity entity =
        entities_->readMpvEntity(magma::MpvIds{kRoadCategory, element.mapId, element.parcel, element.edge});
    const magma::MpvData& data = entity.data();
    // These four values together stand for no entity; such an element is skipped before its flags
    // are looked at.
    bool exists = !(data.category == 0 && data.sheet == 0xFFFF && data.plot == 0 && data.entity == 0);
    if (!exists) continue;
    std::vector<std::u16string> texts = info_->info(data);
    if (!texts.empty()) {
      text.clear();
      size_t names = 0;
      // Entry 0 is left out, and empty entries do not count towards the two names: {"x", "A9", "",
      // "North"} gives "A9, North".
      for (size_t i = 1; i < texts.size() && names < kNamesPerLocation; ++i) {
        if (texts[i].empty()) continue;
        if (names > 0) text += u", ";
        text += texts[i];
        ++names;
      }
    }
    if ((data.flags & kStopsWalk) != 0) break;
  }
  return text;
}

std::u16string TmcProcessor::fillTemplate(const std::u16string& pattern, const std::u16string& quantifier) {
  std::u16string text = pattern;
  size_t at = text.find(u"%ls");
  // The pattern is not used as a format string: just the first %ls is replaced, and other percent
  // signs stay as they are. A pattern without it comes back unchanged.
  if (at != std::u16string::npos) text.replace(at, 3, quantifier);
  return text;
}

}  // namespace rdstmc
