// The traffic diversion's two holders: the navigation side of the route
// divertor (rerouting, blocking, asking) and the walk over the route.
#include <memory>

#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "gps/ATmcDivertorBoardCbk.h"
#include "gps/TmcDivertor.h"
#include "routing/Route.h"
#include "routing_core/ARouting.h"
#include "screens/ActiveOwner.h"
#include "screens/DivertorRouteHolder.h"
#include "screens/LinkId.h"
#include "screens/NavigationGui.h"

namespace korvane {
namespace {

constexpr uint32_t kQuestionTitle = 429;
constexpr uint32_t kQuestionIntro = 430;
constexpr uint32_t kQuestionEnd = 431;

}  // namespace

std::optional<RoadElementId> DivertorRouteHolder::firstElement() {
  leg_ = 0;
  point_ = 0;
  return nextElement();
}

std::optional<RoadElementId> DivertorRouteHolder::nextElement() {
  // The order of the tests matters: the leg must be known to exist before its items are counted.
  if (route_ == nullptr || leg_ >= route_->legCount() || point_ >= route_->leg(leg_).items().size()) {
    return std::nullopt;
  }
  const RouteItem& item = route_->item(leg_, point_);
  // The item was read before this call moves the cursor. When there is no next point, the item
  // just read is dropped, which leaves out the route's last point: a single leg with points 0, 1
  // and 2 yields 0, then 1, then nothing.
  if (!route_->nextPoint(leg_, point_)) return std::nullopt;
  return RoadElementId{item.mapId, item.parcel, item.edge};
}

NavigationGui::DivertorHolder::DivertorHolder(NavigationGui& navigation, rdstmc::ATmcDivertorBoardCbk& board)
    : navigation_(navigation), divertor_(std::make_unique<rdstmc::TmcDivertor>()) {
  // The divertor receives a pointer to this holder, so the holder must stay at its address while
  // the divertor exists.
  divertor_->attach(&board, this);
}

// The divertor goes first, while the holder it points to is still whole.
NavigationGui::DivertorHolder::~DivertorHolder() { divertor_.reset(); }

void NavigationGui::DivertorHolder::update(bool routeChanged, rtg::Route* route) {
  // The walk is a local object, so the divertor may use it only during this call.
  DivertorRouteHolder walk(route);
  divertor_->update(routeChanged, walk);
}

void NavigationGui::DivertorHolder::recomputeRoute() { navigation_.routeAgain(); }

void NavigationGui::DivertorHolder::blockElement(const RoadElementId& element) {
  // Without a routing provider the request is dropped.
  if (routing::ARouting* provider = navigation_.routingProvider()) provider->blockEdge(edgeKeyOf(element));
}

void NavigationGui::DivertorHolder::unblockElement(const RoadElementId& element) {
  if (routing::ARouting* provider = navigation_.routingProvider()) provider->unblockEdge(edgeKeyOf(element));
}

bool NavigationGui::DivertorHolder::askUser(const std::u16string& text) {
  ResourceContainer& context = navigation_.context_;
  const TranslatorRC& translator = *context.translator();
  MessageDialog question(context, Dialog::kNextAndClose, 0);
  question.setTexts(translator.translateId(kQuestionTitle),
                    translator.translateId(kQuestionIntro) + u"\n" + text + u"\n" + translator.translateId(kQuestionEnd));
  // Waits for the answer; any result other than yes counts as a refusal.
  return question.showModal(activeOwner(context)) == kAnswerYes;
}

void NavigationGui::setTmcDivertor(rdstmc::ATmcDivertorBoardCbk* board) {
  // The old holder is destroyed before its replacement is built, so the two never exist side by
  // side. A null board leaves no holder and mode 0.
  divertor_.reset();
  divertorMode_ = board != nullptr ? board->divertorMode() : 0;
  if (board != nullptr) divertor_ = std::make_unique<DivertorHolder>(*this, *board);
}

}  // namespace korvane
