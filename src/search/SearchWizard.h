// The search wizard: the state machine behind the search screens. Each
// state has one handler that fills the page and picks where an event leads;
// a fixed transition table maps (state, event) to the targets a handler
// picks from; a stack of visited steps gives back and forward. The narrowing
// lists query the map databases of the selected country, whose relations
// the wizard keeps open while it is selected.
//
// Targets: a state number pushes a new step of that state; 32 moves
// forward, 33 back, 34 stays.
#ifndef AMBREL_SEARCH_SEARCHWIZARD_H_
#define AMBREL_SEARCH_SEARCHWIZARD_H_

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "query_core/collate.h"
#include "search/ASearchWizard.h"
#include "search/StepStack.h"

class AtlasTree;

namespace tie {
class base;
}
namespace tie_deps {
class Convert;
class DbsConfig;
}  // namespace tie_deps
namespace search {
class ADetailsMerger;
}

class SearchWizard : public ASearchWizard {
 public:
  class Handler;
  // The handlers of the states (Handlers.h).
  class HandlerMenu;
  class HandlerCountry;
  class HandlerCountryPcd;
  class NarrowingHandler;
  class HandlerCity;
  class HandlerStreet;
  class HandlerSettlement;
  class HandlerPoiName;
  class HandlerImportName;
  class HandlerPcd;
  class DetailsHandler;
  class HandlerCityDetails;
  class HandlerStreetDetails;
  class HandlerSettlementDetails;
  class HandlerPoiDetails;
  class HandlerImportDetails;
  class EnumeratedHandler;
  class HandlerPoiSuperType;
  class HandlerPoiType;
  class HandlerImportType;
  class HandlerHouseNumbers;
  class HandlerJunctions;
  class HandlerAction;
  class Revolver;
  class Detailer;
  class Enumerator;
  class ImportEnumerator;
  class JunctioniserCbk;

  // The map entity records the house-number lists ask for.
  class HouseNumbersCbk {
   public:
    // The record of the entity; bit 0x04 of its flags is set when the
    // entity carries house numbers.
    virtual magma::MpvIdsEx entityRecord(const magma::MpvIds& ids) = 0;

   protected:
    ~HouseNumbersCbk() = default;
  };

  static constexpr int32_t kStateCount = 35;
  static constexpr int32_t kTargetForward = 32;
  static constexpr int32_t kTargetBack = 33;
  static constexpr int32_t kTargetStay = 34;

  // Base, configuration and atlas are borrowed and must outlive the wizard,
  // as must the callbacks (either may be null). Opens the converter on the
  // atlas and builds the handlers, list sources and transition table; no
  // handler is entered.
  SearchWizard(tie::base& base, const tie_deps::DbsConfig& config, AtlasTree& atlas, HouseNumbersCbk* houseNumbers,
               AJunctioniser* junctions);
  // Closes the selected country's relations, then deletes the handlers and
  // the list sources (in reverse order of creation).
  ~SearchWizard() override;
  SearchWizard(const SearchWizard&) = delete;
  SearchWizard& operator=(const SearchWizard&) = delete;

  // ASearchWizard: the page operations ask the handler of the current
  // step's state.
  int32_t pageKind() override;
  std::u16string title() override;
  int32_t statusCode() override;
  std::u16string resultText() override;
  std::vector<SearchRow> pageRows() override;
  std::string currentKey() override;
  const SearchStep& currentRecord() override { return steps.current(); }
  bool hasSelection() override;
  // 3: a step to go back to; 4: always; 5: a step ahead, or else the
  // handler lets the current key be chosen; others: the handler's canDo.
  bool canDo(int32_t event) override;
  SearchResult resultRecord() override;
  bool canProceed(const std::string& key) override;
  bool featureFlag() override;
  void setTranslator(localisation::ATranslator* translator, uint32_t textId) override;
  bool isUkPostcodeDb() override;
  void fireEventWithKey(int32_t event) override;
  void chooseRow(const std::string& key) override;
  void typedText(const std::u16string& text) override;
  SearchResult buildResult() override;

  // The event step: the handler of the current state picks an index into
  // the (state, event) target list; the current step stores the current
  // key; the wizard moves, pushes or stays; then the handler of the new
  // current state is entered. An event the state has no targets for, or an
  // index beyond the list, is ignored. Nothing is caught.
  void fireEvent(int32_t event, const std::string& key, const std::u16string& text);

  // Opens the relations of the map `key` names and closes those of the one
  // selected before; nothing when `key` is the selected one.
  void selectCountry(const std::string& key);

  // ASearchWizard page sizes.
  void setListPageSize(int32_t rows) override;
  void setHouseNumberPageSize(int32_t rows) override;
  void setPostcodePageSize(int32_t rows) override;
  void setPoiPageSize(int32_t rows) override;
  void setDetailsPageSize(int32_t rows) override;
  void setPoiDetailsPageSize(int32_t rows) override;
  // Hands the merger (borrowed) and the wizard's converter to the "streetdet"
  // details list.
  void setDetailsMerger(search::ADetailsMerger* merger);

  // The targets of (state, event); null when the table has no entry.
  const std::vector<int32_t>* targets(int32_t state, int32_t event) const;
  // The handler of a state slot (null for an empty slot).
  Handler* handlerOf(int32_t state) const;
  // Puts `handler` into the slot of `state` (0 to 34), deleting the one
  // there.
  void setHandler(int32_t state, std::unique_ptr<Handler> handler);
  // The narrowing list of a purpose ("area", "street", "city", "poi",
  // "import", "pcd"); null for another purpose.
  Revolver* revolver(const std::u16string& purpose) const;
  // The details list of a purpose ("areadet", "streetdet", "citydet",
  // "poidet", "importdet"); null for another purpose.
  Detailer* detailer(const std::u16string& purpose) const;
  Enumerator& enumerator() const { return *enumerator_; }
  ImportEnumerator& importEnumerator() const { return *importEnumerator_; }

  tie::base& base() const { return *base_; }
  AtlasTree& atlas() const { return *atlas_; }
  tie_deps::Convert& converter() const { return *converter_; }
  const tie::Collate& collate() const { return collate_; }
  HouseNumbersCbk* houseNumbers() const { return houseNumbers_; }
  AJunctioniser* junctions() const { return junctions_; }
  localisation::ATranslator* translator() const { return translator_; }
  uint32_t anyTextId() const { return anyTextId_; }

  int32_t housePageSize = 4;
  int32_t listPageSize = 4;
  StepStack steps;

  // The selection keys the handlers write.
  std::string countryKey;
  std::string areaKey;
  std::string areaSelection;
  std::string streetKey;
  std::string streetSelection;
  std::string houseNumberKey;
  std::string junctionKey;
  std::string settlementKey;
  std::string settlementSelection;
  std::string poiTypeKey;
  std::string poiSuperTypeKey;
  std::string poiKey;
  std::string poiSelection;
  std::string importKey;
  std::string importSelection;
  std::string postcodeKey;
  std::u16string postcodeText;

  std::vector<SearchRow> houseNumberRows;
  std::vector<SearchRow> houseNumberMatches;
  std::vector<SearchRow> crossingStreetRows;
  SearchResult result;

 private:
  // The handler of the current step's state; a default handler for an
  // empty slot.
  Handler& current() const;
  // Opens (true) or closes the relations of every relation file of the map
  // `key` names.
  void switchCountryRelations(const std::string& key, bool open);

  tie::base* base_;
  AtlasTree* atlas_;
  tie::Collate collate_;
  std::unique_ptr<tie_deps::Convert> converter_;
  std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> transitions_;
  std::array<std::unique_ptr<Handler>, kStateCount> handlers_;
  std::unique_ptr<Handler> fallback_;
  HouseNumbersCbk* houseNumbers_;
  AJunctioniser* junctions_;
  // One list source: a narrowing list or a details list.
  struct ListSource {
    std::u16string purpose;
    std::unique_ptr<Revolver> revolver;
    std::unique_ptr<Detailer> detailer;
  };
  void addRevolver(const tie_deps::DbsConfig& config, const std::u16string& purpose);
  void addDetailer(std::u16string purpose, std::unique_ptr<Detailer> detailer);

  // In order of creation.
  std::vector<ListSource> sources_;
  Enumerator* enumerator_ = nullptr;
  ImportEnumerator* importEnumerator_ = nullptr;
  localisation::ATranslator* translator_ = nullptr;
  uint32_t anyTextId_ = 0;
};

#endif  // AMBREL_SEARCH_SEARCHWIZARD_H_
