// The routing-points document: the default set the controller mirrors and
// the named sets of the routing points screen. "lat" and "lon" hold the
// latitude and longitude in milliseconds of arc of the place the driver
// chose ("unsnapped_coordinate"), not the road point it was snapped to; a
// point of the default set also keeps its "name", so that a place named as
// the driver chose it keeps that name across runs.
#include <optional>

#include "app/AKorvaneApplication.h"
#include "app/InputDialog.h"
#include "app/ListViewDialog.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/settings/doc.h"
#include "foundation/site_log.h"
#include "foundation/xml/xml_node.h"
#include "platform/text_codec.h"
#include "screens/DamagedDocument.h"
#include "screens/DocumentRoot.h"
#include "screens/NamedSets.h"
#include "screens/NavigationGui.h"
#include "screens/SaveFailureMessage.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"
#include "userobjects/user_object_manager.h"

namespace korvane {
namespace {

constexpr char16_t kRoutingPointsRoot[] = u"routing_points";
constexpr uint32_t kDocumentWarningsTitle = 227;
constexpr uint32_t kLoadSetTitle = 409;
constexpr uint32_t kSaveSetTitle = 410;
constexpr uint32_t kReplaceSetText = 411;
constexpr uint32_t kDeleteSetTitle = 441;

// A whole decimal number of the signed 32-bit range, else nothing.
std::optional<int32_t> coordinateOf(const std::u16string& text) {
  size_t at = text.size() > 0 && text[0] == u'-' ? 1 : 0;
  if (at == text.size() || text.size() - at > 10) return std::nullopt;
  int64_t value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < u'0' || text[at] > u'9') return std::nullopt;
    value = value * 10 + (text[at] - u'0');
  }
  if (text[0] == u'-') value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::u16string childText(const XmlNode& node, std::u16string_view name) {
  return node.childByName(name, 0).text();
}

// The point of a node with "lat" and "lon"; nothing when either is not a
// whole 32-bit decimal.
std::optional<TmPoint<int>> pointOf(const XmlNode& node) {
  const std::optional<int32_t> lat = coordinateOf(childText(node, u"lat"));
  const std::optional<int32_t> lon = coordinateOf(childText(node, u"lon"));
  if (!lat || !lon) return std::nullopt;
  return TmPoint<int>{*lon, *lat};
}

XmlNode addPoint(const XmlNode& parent, std::u16string_view name, TmPoint<int> at) {
  const XmlNode node = parent.addChild(name);
  node.addChild(u"lat").setText(platform::utf8ToUtf16(std::to_string(at.y)));
  node.addChild(u"lon").setText(platform::utf8ToUtf16(std::to_string(at.x)));
  return node;
}

TmPoint<int> unsnappedOf(const kanagom::usrObject& point) {
  return point.hasAttribute("unsnapped_coordinate")
             ? point.attpByName("unsnapped_coordinate").valueCoord(kMissingPoint)
             : kMissingPoint;
}

// The document at `path`, made with an empty root first when missing or
// damaged (moved aside). A damaged one that cannot be moved aside is
// refused: a save would write over the driver's sets.
void openDocument(beacon::Doc& doc, const std::u16string& path) {
  if (moveAsideWhenDamaged(path, kRoutingPointsRoot) && fileExists(path, false)) {
    NOLT_THROW(nolt::exception, "Can't use file '%ls': it is damaged.", path.c_str());
  }
  if (!fileExists(path, false)) {
    const XmlSaveResult result = XmlNode::newDocument(kRoutingPointsRoot, true).writeFile(path);
    if (result != XmlSaveResult::kSaved) {
      NOLT_THROW(nolt::exception, "Can't save file '%ls': %hs.", path.c_str(), XmlNode::saveFailureText(result));
    }
  }
  doc.open(path);
}

XmlNode rootOf(const beacon::Doc& doc) {
  const XmlNode root = documentRoot(doc.tree(), kRoutingPointsRoot);
  if (!root.isValid()) NOLT_THROW(nolt::exception, "Can't read.");
  return root;
}

}  // namespace

void NavigationGui::loadRoutingPoints(const std::u16string& path) {
  if (moveAsideWhenDamaged(path, kRoutingPointsRoot)) return;
  beacon::Doc doc;
  doc.open(path);
  const XmlNode set = documentRoot(doc.tree(), kRoutingPointsRoot).childByName(u"default_set", 0);
  if (set.select(u"*").empty()) return;
  usr::AUserObjectManager& userObjects = *context_.userObjects();
  userObjects.blockRedraw(true);
  const auto placeOrDelete = [&](std::u16string_view name, int kind, const char* type) {
    const XmlNode node = set.childByName(name, 0);
    if (node.isValid()) {
      if (const std::optional<TmPoint<int>> at = pointOf(node)) {
        routingPointObject(kind, *at, {}, childText(node, u"name"));
      }
      return;
    }
    for (const kanagom::usrObject& point : pointProfile().pointsOfSet(kRoutingPointSet, false, type)) {
      userObjects.removeObject(point);
    }
  };
  placeOrDelete(u"departure", kDeparture, "departure");
  placeOrDelete(u"destination", kDestination, "destination");
  for (const XmlNode& node : set.select(u"waypoint")) {
    const std::optional<TmPoint<int>> at = pointOf(node);
    if (at && (at->x != 0 || at->y != 0)) routingPointObject(kWaypoint, *at, {}, childText(node, u"name"));
  }
  userObjects.blockRedraw(false);
}

void NavigationGui::saveRoutingPoints(const std::u16string& path) {
  beacon::Doc doc;
  openDocument(doc, path);
  const XmlNode root = rootOf(doc);
  std::vector<XmlNode> old = root.select(u"default_set");
  if (!old.empty()) old.front().clear();
  old.clear();
  const XmlNode set = root.addChild(u"default_set");
  const std::vector<kanagom::usrObject> points = routingPoints();
  for (const char* type : {"departure", "waypoint", "destination"}) {
    for (const kanagom::usrObject& point : points) {
      if (point.attpByName("type").valueString("") != type) continue;
      const TmPoint<int> at = unsnappedOf(point);
      if (at == kMissingPoint) continue;
      const XmlNode node = addPoint(set, platform::utf8ToUtf16(type), at);
      const std::u16string name = point.hasAttribute("name") ? point.attpByName("name").valueWstring(u"") : u"";
      if (!name.empty()) node.addChild(u"name").setText(name);
    }
  }
  doc.save();
}

bool writeNamedSet(const std::u16string& path, const std::u16string& name, const std::vector<NamedSetPoint>& points,
                   const std::function<bool()>& replace) {
  beacon::Doc doc;
  openDocument(doc, path);
  const XmlNode root = rootOf(doc);
  for (XmlNode set : root.select(u"set")) {
    if (childText(set, u"name") != name) continue;
    if (!replace()) return false;
    set.clear();
    break;
  }
  const XmlNode set = root.addChild(u"set");
  set.addChild(u"name").setText(name);
  for (const NamedSetPoint& point : points) addPoint(set, point.element, point.at);
  doc.save();
  return true;
}

bool NavigationGui::saveNamedSet(platform::WindowHandle owner) {
  std::vector<NamedSetPoint> points;
  for (const usr::RoutingPointEntry& entry : context_.userObjects()->routingPointsLayer()) {
    const char16_t* node = entry.type == usr::RoutingPointEntry::kDeparture     ? u"departure"
                           : entry.type == usr::RoutingPointEntry::kDestination ? u"destination"
                           : entry.type == usr::RoutingPointEntry::kWaypoint    ? u"waypoint"
                                                                                : nullptr;
    if (node != nullptr) points.push_back({node, context_.userObjects()->unsnappedPosition(entry.id)});
  }
  InputDialog input(context_, u"", false, false, u"", false, false);
  input.setTitleById(kSaveSetTitle);
  // The set is written before the name screen closes: a set that cannot be
  // kept is told there, with the name typed.
  bool saved = false;
  input.setCommit([&](const std::u16string& name, platform::WindowHandle host) {
    const std::u16string failure = saveFailureReason([&] {
      saved = writeNamedSet(routingPointsPath_, name, points, [&] {
        MessageDialog question(context_, Dialog::kNextAndClose, 1);
        question.setTextIds(kDocumentWarningsTitle, kReplaceSetText);
        return question.showModal(host) == kAnswerYes;
      });
    });
    if (failure.empty()) return true;
    showSaveFailure(context_, host, kPointsNotSavedText, failure);
    return false;
  });
  return input.showModal(owner) == kAnswerYes && saved;
}

// The position of the set the driver picks from a list of the named sets;
// -1 when none is chosen or the key names no set.
int NavigationGui::chooseNamedSet(platform::WindowHandle owner, uint32_t title, std::vector<XmlNode>& sets,
                                  beacon::Doc& doc) {
  openDocument(doc, routingPointsPath_);
  sets = rootOf(doc).select(u"set");
  ListViewDialog list(context_, title);
  for (size_t i = 0; i < sets.size(); ++i) list.choiceListAdd(childText(sets[i], u"name"), std::to_string(i));
  if (list.showModal(owner) != kAnswerYes) return -1;
  const std::string key = list.chosenKey();
  for (size_t i = 0; i < sets.size(); ++i) {
    if (key == std::to_string(i)) return static_cast<int>(i);
  }
  return -1;
}

bool NavigationGui::loadNamedSet(platform::WindowHandle owner) {
  beacon::Doc doc;
  std::vector<XmlNode> sets;
  const int chosen = chooseNamedSet(owner, kLoadSetTitle, sets, doc);
  if (chosen < 0) return false;
  const XmlNode set = sets[static_cast<size_t>(chosen)];
  AKorvaneApplication& application = *context_.application();
  const bool navigating = mode_ == 2;
  if (navigating) application.toggleNavigation();
  platform::setCursor(platform::Cursor::kWait);
  clearRoutingPoints();
  const auto place = [&](const XmlNode& node, int kind) {
    if (!node.isValid()) return;
    if (const std::optional<TmPoint<int>> at = pointOf(node)) application.setRoutingPointAt(*at, kind, false, {});
  };
  place(set.childByName(u"departure", 0), kDeparture);
  for (const XmlNode& node : set.select(u"waypoint")) place(node, kWaypoint);
  place(set.childByName(u"destination", 0), kDestination);
  platform::setCursor(platform::Cursor::kArrow);
  if (navigating) application.toggleNavigation();
  return true;
}

bool NavigationGui::deleteNamedSet(platform::WindowHandle owner) {
  beacon::Doc doc;
  std::vector<XmlNode> sets;
  const int chosen = chooseNamedSet(owner, kDeleteSetTitle, sets, doc);
  if (chosen < 0) return false;
  sets[static_cast<size_t>(chosen)].clear();
  sets.clear();
  // The document is this call's own: a set whose delete cannot be kept
  // stays in the file and so in the next list.
  const std::u16string failure = saveFailureReason([&doc] { doc.save(); });
  if (failure.empty()) return true;
  showSaveFailure(context_, owner, kPointsNotSavedText, failure);
  return false;
}

}  // namespace korvane
