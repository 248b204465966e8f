/*
 * Turns a tapped screen point into a list of the map objects drawn there, with two actions on the
 * point itself. The constructor converts the point to a map position; createPages builds the page
 * and its action items, then has the rows filled by collecting the drawn entities and describing
 * them through DatabaseTextSource. That source works on tables reached through the context, whose
 * bound flag carries over from one description to the next, so a failure must reset it.
 */
#include "screens/BubbleGui.h"

#include <memory>
#include <string>

#include "app/AKorvaneApplication.h"
#include "app/MenuListPage.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "mapdata/AtlasTree.h"
#include "mapview/map_view.h"
#include "platform_gui/dialogs.h"
#include "platform/message_box.h"
#include "render/view_core.h"
#include "screens/FindNearestDialog.h"
#include "screens/SearchResultActions.h"

namespace korvane {
namespace {

constexpr uint32_t kTitleText = 209;
constexpr uint32_t kNothingText = 302;
constexpr uint32_t kFindNearestText = 348;
constexpr int kFindNearestIcon = 257;
// Drawn entities of every kind: icons, then lines, then areas.
constexpr int32_t kAllBubbleKinds = 0;
constexpr uint32_t kBubbleBlack = 0x000000;

// The texts of the program's atlas and search database, through the
// context's entity text tables. Binds them on first use, so that a failure
// to open is handled where the lookups' failures are. Each description
// starts without a cached answer, as from freshly bound tables.
class DatabaseTextSource : public ObjectTextSource {
 public:
  explicit DatabaseTextSource(ResourceContainer& context) : context_(context), tables_(context.entityTextTables()) {
    tables_.lookup.forgetAnswer();
  }

  std::vector<magma::DbsIds> databaseIds(const magma::MpvIdsEx& entity) override {
    std::vector<magma::DbsIds> ids;
    try {
      if (!tables_.bound) bind();
      tables_.convert.mapToDb({entity}, ids);
    } catch (...) {
      // Whatever failed, binding or conversion, the next call binds afresh; the exception still
      // goes on to the caller.
      tables_.bound = false;
      throw;
    }
    return ids;
  }

  // Doesn't bind the tables itself: it needs ids from databaseIds, which has bound them. A failure
  // here makes the next databaseIds call bind again.
  bool lookUp(const magma::DbsIds& id, ObjectTexts& texts) override {
    try {
      return tables_.lookup.describe(id, texts.name, texts.kind, texts.details, texts.second, &texts.typeWord);
    } catch (...) {
      tables_.bound = false;
      throw;
    }
  }

  std::u16string tableName(uint32_t tableId) override { return tables_.lookup.tableName(tableId); }

 private:
  void bind() {
    tables_.lookup.bind(*context_.database(), *context_.searchConfig(), u"L");
    // A converter left open by an earlier binding is closed before it is opened on the atlas
    // again.
    tables_.convert.close();
    tables_.convert.open(*context_.atlas());
    // Set last, so that a throw from a step above leaves the tables unbound.
    tables_.bound = true;
  }

  ResourceContainer& context_;
  EntityTextTables& tables_;
};

}  // namespace

std::vector<ObjectDescription> describeMapObjects(ResourceContainer& context,
                                                  const std::vector<magma::MpvIdsEx>& entities) {
  DatabaseTextSource source(context);
  return describeEntities(source, *context.translator(), entities);
}

BubbleGui::BubbleGui(ResourceContainer& context, TmPoint<int> screenPoint)
    : ClassicWizard(context), screenPoint_(screenPoint), mapPosition_(screenPoint) {
  // mapPosition_ starts as a copy of the screen point and is converted in place, while
  // screenPoint_ stays in pixels for collectVisible.
  context.mapView()->viewCore().projectionQuery(mapPosition_, crust::ViewCore::kScreenToMap);
}

void BubbleGui::createPages() {
  auto page = std::make_unique<MenuListPage>(context());
  // Taken before the move, which leaves the local pointer empty.
  page_ = page.get();
  addPage(std::move(page));
  page_->setTitleById(kTitleText);
  page_->list().setStyle(true);
  page_->addListItem(&findNearestEvent_, kFindNearestText, kFindNearestIcon);
  page_->addListItem(&addToFavouritesEvent_, kAddToFavouritesText, kAddToFavouritesIcon);
  fillRows();
}

void BubbleGui::fillRows() {
  std::vector<magma::MpvIdsEx> drawn;
  context().mapView()->viewCore().collectVisible(screenPoint_, drawn, kAllBubbleKinds);
  page_->refresh();
  const std::vector<ObjectDescription> descriptions = describeMapObjects(context(), drawn);
  // Tests the descriptions, not the drawn entities, so entities that yield no description also
  // lead to this row.
  if (descriptions.empty()) {
    page_->addRow(context().translator()->translateId(kNothingText), "", u"", 0, kBubbleBlack, {});
    return;
  }
  for (size_t i = 0; i < descriptions.size(); ++i) {
    page_->addRow(descriptions[i].text, std::to_string(i), u"", 0, kBubbleBlack, {});
  }
}

void BubbleGui::findNearest(platform::WindowHandle) {
  FindNearestDialog nearest(context(), mapPosition_);
  // A zero result keeps the bubble open for another choice.
  if (nearest.doModal(hostWindow()) != 0) platform::endDialog(hostWindow(), platform::kIdOk);
}

// Uses the position fixed at construction, so a map that has moved since doesn't shift the
// favourite.
void BubbleGui::addToFavourites(platform::WindowHandle pageWindow) {
  context().application()->addFavourite(pageWindow, u"", mapPosition_, {});
}

}  // namespace korvane
