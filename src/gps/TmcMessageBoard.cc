/*
 * Keeps the list of valid traffic messages up to date from incoming groups. onGroup() drives the
 * work: the parser yields finished messages, the processor turns each into a record, file() stores
 * it and notes which older ids it displaces, and expired ids join the same list before remove()
 * takes them out in one go. Both file() and remove() notify the listeners and, while feedEnabled_
 * is set, fill added_ and removed_, which the take methods empty.
 */
#include "gps/TmcMessageBoard.h"

#include <algorithm>

namespace rdstmc {

namespace {

constexpr uint16_t kEveryLocation = 0xFFFF;

bool before(const nolt::PackedDateTime& a, const nolt::PackedDateTime& b) {
  return a.date != b.date ? a.date < b.date : a.time < b.time;
}

// The extent counts too, so two messages that start at the same code but reach differently far
// stand side by side. The direction is that of the last lookup, which may be the opposite of the
// one sent.
bool samePlace(const TmcLocation& a, const TmcLocation& b) {
  return a.locationTableId == b.locationTableId && a.locationCode == b.locationCode && a.direction == b.direction &&
         a.extent == b.extent;
}

}  // namespace

void TmcMessageBoard::MsgBoardEvent::onGroup(const RdsGroup* group) {
  if (group != nullptr) board_.onGroup(*group);
}

TmcMessageBoard::TmcMessageBoard(const AtlasComposer& atlas, std::u16string tmcDataPath, ATmcEntityReader& entities,
                                 tie::base& base, tie_deps::DbsConfig& config, TranslatorCbk& translator)
    : processor_(std::make_unique<TmcProcessor>(atlas, std::move(tmcDataPath), entities, base, config, translator)) {}

TmcMessageBoard::TmcMessageBoard(std::unique_ptr<TmcProcessor> processor) : processor_(std::move(processor)) {}

TmcMessageBoard::~TmcMessageBoard() { listeners_.clear(); }

bool TmcMessageBoard::feeds(const TmcMessageRecord& record) const {
  return feedEnabled_ && (record.diversion == 1 || record.routingRelevance == 1);
}

void TmcMessageBoard::onGroup(const RdsGroup& group) {
  std::vector<int> removals;
  parser_.onGroup(group);
  while (parser_.hasMessage()) {
    TmcMessageRecord record = processor_->process(parser_.takeMessage());
    record.id = nextId_++;
    file(std::move(record), removals);
  }
  const nolt::PackedDateTime now = nolt::PackedDateTime::nowLocal();
  for (const TmcMessageRecord& m : messages_) {
    // Strictly before: a record whose expiry equals now stays until a later group.
    if (before(m.expiry, now)) removals.push_back(m.id);
  }
  remove(std::move(removals));
}

void TmcMessageBoard::file(TmcMessageRecord record, std::vector<int>& removals) {
  const TmcLocation& place = record.location;
  if (place.kind == kTmcLocationInterRoad) return;
  // Unknown codes are filed only until a first code has been found in a table; locationSeen_ is
  // not reset after that. Returning here also means that such a record displaces nothing.
  if (place.kind == kTmcLocationNotInTable && locationSeen_) return;
  if (place.kind == kTmcLocationFound) locationSeen_ = true;
  // The new record is not in messages_ yet, so it cannot displace itself.
  for (const TmcMessageRecord& m : messages_) {
    if (m.updateClass != record.updateClass) continue;
    if (place.locationCode == kEveryLocation || samePlace(m.location, place)) removals.push_back(m.id);
  }
  if (record.nature == 2) return;
  messages_.push_back(record);
  // Listeners get the filed record's copy, valid for the call whatever a
  // listener does to the board's list.
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->onNewMessage(record);
  if (feeds(record)) {
    for (const RoadElementId& element : record.location.roadElements) added_.push_back({element, record.id});
  }
}

void TmcMessageBoard::remove(std::vector<int> ids) {
  std::sort(ids.begin(), ids.end());
  // A record that is both displaced and expired is listed twice; the sort lets unique() catch it
  // and has the oldest record, with the lowest id, reported first.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (int id : ids) {
    auto found = std::find_if(messages_.begin(), messages_.end(), [id](const TmcMessageRecord& m) { return m.id == id; });
    if (found == messages_.end()) continue;
    if (feeds(*found)) {
      removed_.insert(removed_.end(), found->location.roadElements.begin(), found->location.roadElements.end());
    }
    messages_.erase(found);
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->onMessageRemoved(id);
  }
}

std::vector<TmcMessageRecord> TmcMessageBoard::currentMessages() {
  std::vector<TmcMessageRecord> out;
  for (auto m = messages_.rbegin(); m != messages_.rend(); ++m) {
    if (m->nature != 2) out.push_back(*m);
  }
  return out;
}

TmcMessageRecord TmcMessageBoard::findMessage(int id) {
  for (const TmcMessageRecord& m : messages_) {
    if (m.id == id) return m;
  }
  // Ids start at 1, so the default record's id 0 tells the caller that nothing was found.
  return TmcMessageRecord();
}

void TmcMessageBoard::addListener(AMessageEvent* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void TmcMessageBoard::removeListener(AMessageEvent* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TmcMessageBoard::attachSource(ARdsTmcSource* source) {
  // The source is given the address of a member, so the board has to stay alive as long as the
  // source may call it.
  if (source != nullptr) source->setTmcListener(&groupListener_);
}

std::vector<TmcAddedElement> TmcMessageBoard::takeAddedElements() {
  std::vector<TmcAddedElement> out;
  out.swap(added_);
  return out;
}

std::vector<RoadElementId> TmcMessageBoard::takeRemovedElements() {
  std::vector<RoadElementId> out;
  out.swap(removed_);
  return out;
}

std::vector<TmcAddedElement> TmcMessageBoard::enableFeed() {
  // Set first, because feeds() answers false for every record while it is off. The returned
  // elements cover the records already filed; those of later records arrive through added_.
  feedEnabled_ = true;
  std::vector<TmcAddedElement> out;
  for (const TmcMessageRecord& m : messages_) {
    if (!feeds(m)) continue;
    for (const RoadElementId& element : m.location.roadElements) out.push_back({element, m.id});
  }
  return out;
}

std::u16string TmcMessageBoard::messageText(int id) {
  for (const TmcMessageRecord& m : messages_) {
    if (m.id != id) continue;
    std::u16string text;
    // Location "A", text "B" and duration "C" give "A: B C".
    if (!m.text.empty()) text = m.locationText + u": " + m.text;
    if (!m.durationText.empty()) text += u" " + m.durationText;
    return text;
  }
  return {};
}

}  // namespace rdstmc
