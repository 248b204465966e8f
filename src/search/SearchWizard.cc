/*
 * Drives the search screens by events. fireEvent looks up the targets for the current step's
 * state, lets that state's handler choose one, moves the step stack and then enters the handler of
 * the state reached; the page questions go to the current handler. Handlers get the wizard itself
 * and so can share its selection keys and lists. The lists are made once in the constructor and
 * found again by purpose, which the page size setters rely on. Changing the country closes the
 * relations of the old map before opening the new ones.
 */
#include "search/SearchWizard.h"

#include "foundation/text_conversion.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/Convert.h"
#include "query_core/base.h"
#include "search/Detailer.h"
#include "search/Handler.h"
#include "search/Handlers.h"
#include "search/Revolver.h"
#include "search/TransitionTable.h"
#include "storage/driver_ttr.h"


SearchWizard::SearchWizard(tie::base& base, const tie_deps::DbsConfig& config, AtlasTree& atlas,
                           HouseNumbersCbk* houseNumbers, AJunctioniser* junctions)
    : base_(&base),
      atlas_(&atlas),
      converter_(std::make_unique<tie_deps::Convert>()),
      transitions_(search::buildTransitionTable()),
      fallback_(std::make_unique<Handler>()),
      houseNumbers_(houseNumbers),
      junctions_(junctions) {
  converter_->open(atlas);
  // Each state has a handler of its own; the other slots stay empty.
  handlers_[0] = std::make_unique<HandlerMenu>();
  for (int32_t state : {1, 9, 13}) handlers_[state] = std::make_unique<HandlerCountry>();
  handlers_[27] = std::make_unique<HandlerCountryPcd>();
  handlers_[2] = std::make_unique<HandlerCity>();
  handlers_[3] = std::make_unique<HandlerCityDetails>();
  handlers_[4] = std::make_unique<HandlerStreet>();
  handlers_[5] = std::make_unique<HandlerStreetDetails>();
  handlers_[6] = std::make_unique<HandlerHouseNumbers>();
  handlers_[7] = std::make_unique<HandlerJunctions>();
  for (int32_t state : {8, 12, 18, 23, 29}) handlers_[state] = std::make_unique<HandlerAction>();
  handlers_[10] = std::make_unique<HandlerSettlement>();
  handlers_[11] = std::make_unique<HandlerSettlementDetails>();
  handlers_[14] = std::make_unique<HandlerPoiSuperType>();
  handlers_[15] = std::make_unique<HandlerPoiType>();
  handlers_[16] = std::make_unique<HandlerPoiName>();
  handlers_[17] = std::make_unique<HandlerPoiDetails>();
  handlers_[20] = std::make_unique<HandlerImportType>();
  handlers_[21] = std::make_unique<HandlerImportName>();
  handlers_[22] = std::make_unique<HandlerImportDetails>();
  handlers_[28] = std::make_unique<HandlerPcd>();
  auto details = [&](const char16_t* purpose) { return std::make_unique<Detailer>(base, config, atlas, purpose); };
  addRevolver(config, u"area");
  addDetailer(u"areadet", details(u"areadet"));
  addRevolver(config, u"street");
  addDetailer(u"streetdet", details(u"streetdet"));
  addRevolver(config, u"city");
  addDetailer(u"citydet", details(u"citydet"));
  // The two enumerators are stored without a purpose, so detailer() cannot find them; the raw
  // pointers kept here are the way to reach them, while sources_ owns them.
  auto enumerator = std::make_unique<Enumerator>(base, config, atlas, "poinames,0,");
  enumerator_ = enumerator.get();
  addDetailer(u"", std::move(enumerator));
  addRevolver(config, u"poi");
  addDetailer(u"poidet", details(u"poidet"));
  auto imports = std::make_unique<ImportEnumerator>(base, config, atlas);
  importEnumerator_ = imports.get();
  addDetailer(u"", std::move(imports));
  addRevolver(config, u"import");
  addDetailer(u"importdet", details(u"importdet"));
  addRevolver(config, u"pcd");
}

// Only "pcd" gets its list built in postcode mode. Exactly one of a source's two pointers is set,
// which is how the lookups tell the kinds apart.
void SearchWizard::addRevolver(const tie_deps::DbsConfig& config, const std::u16string& purpose) {
  sources_.push_back(
      ListSource{purpose, std::make_unique<Revolver>(*base_, config, *atlas_, purpose, purpose == u"pcd"), nullptr});
}

void SearchWizard::addDetailer(std::u16string purpose, std::unique_ptr<Detailer> detailer) {
  sources_.push_back(ListSource{std::move(purpose), nullptr, std::move(detailer)});
}

// The country goes first, while the handlers and lists still exist; the empty key closes the old
// relations and opens none. The sources are popped from the back because a vector does not promise
// in which order it destroys its elements.
SearchWizard::~SearchWizard() {
  selectCountry(std::string());
  for (auto& handler : handlers_) handler.reset();
  crossingStreetRows.clear();
  while (!sources_.empty()) sources_.pop_back();
}

SearchWizard::Handler& SearchWizard::current() const {
  Handler* handler = handlerOf(steps.current().state);
  return handler != nullptr ? *handler : *fallback_;
}

SearchWizard::Handler* SearchWizard::handlerOf(int32_t state) const {
  if (state < 0 || state >= kStateCount) return nullptr;
  return handlers_[state].get();
}

void SearchWizard::setHandler(int32_t state, std::unique_ptr<Handler> handler) {
  if (state < 0 || state >= kStateCount) return;
  handlers_[state] = std::move(handler);
}

SearchWizard::Revolver* SearchWizard::revolver(const std::u16string& purpose) const {
  for (const ListSource& source : sources_) {
    if (source.revolver && source.purpose == purpose) return source.revolver.get();
  }
  return nullptr;
}

SearchWizard::Detailer* SearchWizard::detailer(const std::u16string& purpose) const {
  for (const ListSource& source : sources_) {
    // An empty purpose is refused, or it would return the first enumerator.
    if (source.detailer && !purpose.empty() && source.purpose == purpose) return source.detailer.get();
  }
  return nullptr;
}

const std::vector<int32_t>* SearchWizard::targets(int32_t state, int32_t event) const {
  auto found = transitions_.find({state, event});
  return found == transitions_.end() ? nullptr : &found->second;
}

int32_t SearchWizard::pageKind() { return current().pageKind(); }

std::u16string SearchWizard::title() { return current().title(*this); }

int32_t SearchWizard::statusCode() { return current().statusCode(*this); }

std::u16string SearchWizard::resultText() { return current().resultText(*this); }

std::vector<SearchRow> SearchWizard::pageRows() { return current().pageRows(*this); }

std::string SearchWizard::currentKey() { return current().currentKey(*this); }

bool SearchWizard::hasSelection() { return current().hasSelection(*this); }

// Back and home do not depend on the handler. Next is allowed by a step ahead alone, and only
// without one is the current key worked out and put to the handler.
bool SearchWizard::canDo(int32_t event) {
  switch (event) {
    case kEventBack:
      return steps.canBack();
    case kEventHome:
      return true;
    case kEventNext:
      return steps.canForward() || current().canProceed(*this, currentKey());
    default:
      return current().canDo(*this, event);
  }
}

SearchResult SearchWizard::resultRecord() { return current().resultRecord(*this); }

bool SearchWizard::canProceed(const std::string& key) { return current().canProceed(*this, key); }

bool SearchWizard::featureFlag() { return current().featureFlag(); }

void SearchWizard::setTranslator(localisation::ATranslator* translator, uint32_t textId) {
  translator_ = translator;
  anyTextId_ = textId;
}

bool SearchWizard::isUkPostcodeDb() { return current().isUkPostcodeDb(*this); }

void SearchWizard::fireEventWithKey(int32_t event) { fireEvent(event, currentKey(), steps.current().text); }

void SearchWizard::chooseRow(const std::string& key) { fireEvent(kEventRowChosen, key, steps.current().text); }

void SearchWizard::typedText(const std::u16string& text) { fireEvent(kEventTextTyped, currentKey(), text); }

SearchResult SearchWizard::buildResult() { return current().buildResult(*this); }

void SearchWizard::fireEvent(int32_t event, const std::string& key, const std::u16string& text) {
  // The key and text are copied because some callers pass the current step's own text by
  // reference, which a move or a push may replace; the copies are also what the handler receives.
  std::string eventKey = key;
  std::u16string eventText = text;
  const std::vector<int32_t>* list = targets(steps.current().state, event);
  if (list == nullptr) return;
  int32_t index = current().chooseTarget(event, eventKey, eventText, *this);
  // With the targets {2, 34}, index 0 pushes state 2, index 1 stays, and index 2 or -1 drops the
  // event.
  if (index < 0 || static_cast<size_t>(index) >= list->size()) return;
  int32_t target = (*list)[static_cast<size_t>(index)];
  // No step to move to: the event is ignored like one without targets.
  if ((target == kTargetForward && !steps.canForward()) || (target == kTargetBack && !steps.canBack())) return;
  // The step being left remembers its selection.
  steps.current().key = currentKey();
  // Tells the handler entered below that its step was reached by moving through the stack, not by
  // a push or a stay.
  bool moved = false;
  if (target == kTargetForward || target == kTargetBack) {
    if (target == kTargetForward) {
      steps.forward();
    } else {
      steps.back();
    }
    // A step reached by moving brings back its own key and text, in place of those of the event
    // that led to it.
    eventKey = steps.current().key;
    eventText = steps.current().text;
    moved = true;
  } else if (target != kTargetStay) {
    steps.push(target);
  }
  // current() is asked again because the step may have changed; a stay enters the same state's
  // handler once more.
  current().onEnter(event, eventKey, eventText, *this, moved);
}

void SearchWizard::selectCountry(const std::string& key) {
  if (key == countryKey) return;
  // countryKey is set last: it must still name the old map here, and if either switch throws it
  // keeps the old key.
  switchCountryRelations(countryKey, false);
  switchCountryRelations(key, true);
  countryKey = key;
}

void SearchWizard::switchCountryRelations(const std::string& key, bool open) {
  if (key.empty()) return;
  // Relations are switched through the "ttr" driver; if the base yields none of the expected type,
  // nothing is opened or closed.
  auto* files = dynamic_cast<tie_engine::driverTtr*>(base_->driverByName("ttr"));
  if (files == nullptr) return;
  for (const AtlasFile& file : atlas_->filesOfKindForMap(AtlasCategoriser::kRelationFiles, 0, nolt::toWide(key))) {
    files->openRelationsWithPrefix(nolt::toNarrow(file.sheetId), open);
  }
}

void SearchWizard::setListPageSize(int32_t rows) {
  // The lookups are not tested for null because the constructor adds a list for each of these
  // purposes; a purpose renamed there must be renamed here too.
  for (const char16_t* purpose : {u"area", u"street", u"city", u"import"}) revolver(purpose)->setPageSize(rows);
  importEnumerator_->setPageSize(rows);
  listPageSize = rows;
}

void SearchWizard::setHouseNumberPageSize(int32_t rows) { housePageSize = rows; }

void SearchWizard::setPostcodePageSize(int32_t rows) { revolver(u"pcd")->setPageSize(rows); }

void SearchWizard::setPoiPageSize(int32_t rows) { revolver(u"poi")->setPageSize(rows); }

void SearchWizard::setDetailsPageSize(int32_t rows) {
  for (const char16_t* purpose : {u"areadet", u"streetdet", u"citydet", u"importdet"}) {
    detailer(purpose)->setPageSize(rows);
  }
}

void SearchWizard::setPoiDetailsPageSize(int32_t rows) {
  detailer(u"poidet")->setPageSize(rows);
  // The enumerator has no purpose to look up, so its size is set through the kept pointer.
  enumerator_->setPageSize(rows);
}

void SearchWizard::setDetailsMerger(search::ADetailsMerger* merger) {
  detailer(u"streetdet")->setDetailsMerger(merger, converter_.get());
}
