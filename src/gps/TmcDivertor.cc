#include "gps/TmcDivertor.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "gps/ATmcDivertorBoardCbk.h"

namespace rdstmc {

bool compareRoadElementIds(const RoadElementId& a, const RoadElementId& b) {
  return std::tie(a.parcel, a.edge, a.mapId) < std::tie(b.parcel, b.edge, b.mapId);
}

TmcDivertor::~TmcDivertor() { reset(); }

void TmcDivertor::attach(ATmcDivertorBoardCbk* board, ATmcDivertorGraphCbk* graph) {
  board_ = board;
  graph_ = graph;
  if (board_ == nullptr) return;
  std::vector<TmcAddedElement> feed = board_->enableFeed();
  // What is pending is already in the full feed.
  board_->takeAddedElements();
  board_->takeRemovedElements();
  reset();
  for (const TmcAddedElement& entry : feed) affected_.emplace(entry.element, entry.id);
}

void TmcDivertor::reset() {
  if (graph_ != nullptr) {
    for (const RoadElementId& element : blocked_) graph_->unblockElement(element);
  }
  affected_.clear();
  blocked_.clear();
  accepted_.clear();
  declined_.clear();
}

void TmcDivertor::update(bool force, ATmcDivertorRouteCbk& route) {
  if (board_ == nullptr) return;
  if (takeChanges() || force) walk(route);
}

bool TmcDivertor::takeChanges() {
  std::vector<RoadElementId> removed = board_->takeRemovedElements();
  std::vector<TmcAddedElement> added = board_->takeAddedElements();
  for (const TmcAddedElement& entry : added) {
    // A message replaced at the same place: the element stays affected, and
    // the new message's entry is what its text is read from from now on.
    auto same = std::find(removed.begin(), removed.end(), entry.element);
    if (same != removed.end()) removed.erase(same);
    affected_.emplace(entry.element, entry.id);
  }
  // The removed list names no message: of a withdrawn element only the
  // entries of messages no longer on the board go, so that another current
  // message on the same element keeps it diverted around. Blocks stay.
  for (const RoadElementId& element : removed) {
    auto [it, end] = affected_.equal_range(element);
    while (it != end) {
      if (board_->messageText(it->second).empty()) {
        it = affected_.erase(it);
      } else {
        ++it;
      }
    }
  }
  return !added.empty() || !removed.empty();
}

std::u16string TmcDivertor::textOf(const RoadElementId& element) {
  auto [it, end] = affected_.equal_range(element);
  for (; it != end; ++it) {
    std::u16string text = board_->messageText(it->second);
    if (!text.empty()) return text;
  }
  return {};
}

void TmcDivertor::walk(ATmcDivertorRouteCbk& route) {
  for (std::optional<RoadElementId> element = route.firstElement(); element; element = route.nextElement()) {
    if (affected_.find(*element) == affected_.end()) continue;
    // Without a graph nothing can be blocked: the walk ends as in a mode
    // that does not divert.
    if (graph_ == nullptr) return;
    switch (board_->divertorMode()) {
      case 1:
        block(*element);
        return;
      case 2: {
        std::u16string text = textOf(*element);
        if (text.empty()) continue;
        if (accepted_.count(text) == 0) {
          if (declined_.count(text) != 0) return;
          if (!graph_->askUser(text)) {
            declined_.insert(text);
            return;
          }
          accepted_.insert(text);
        }
        block(*element);
        return;
      }
      default:
        return;
    }
  }
}

void TmcDivertor::block(const RoadElementId& element) {
  graph_->blockElement(element);
  blocked_.insert(element);
  graph_->recomputeRoute();
}

}  // namespace rdstmc
