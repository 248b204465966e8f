// What the search screen sees of the search wizard: the page of the current
// step (its kind, title, rows and keys), whether an event may be fired, the
// events themselves and the result of an action page.
#ifndef AMBREL_SEARCH_ASEARCHWIZARD_H_
#define AMBREL_SEARCH_ASEARCHWIZARD_H_

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/tm_point.h"
#include "mapdata/MpvData.h"
#include "search/SearchRow.h"

namespace localisation {
class ATranslator;
}
namespace routing {
class ARouting;
}

// Events the search screen fires.
enum SearchEvent : int32_t {
  kEventRowChosen = 1,
  kEventTextTyped = 2,
  kEventBack = 3,
  kEventHome = 4,
  kEventNext = 5,
  kEventPageUp = 6,
  kEventPageDown = 7,
  kEventAddressSearch = 8,
  kEventCitySearch = 9,
  kEventPoiSearch = 10,
  kEventPostcodeSearch = 13,
  kEventImportSearch = 14,
  kEventNavigateTo = 15,
  kEventShowOnMap = 16,
  kEventSetDeparture = 17,
  kEventSetDestination = 18,
  kEventSetWaypoint = 19,
  kEventAddToFavourites = 20,
};

// Page kinds.
enum SearchPageKind : int32_t {
  kPageMenu = 0,
  kPageAction = 1,
  kPageListWithText = 2,
  kPageList = 3,
};

class ASearchWizard {
 public:
  // The streets that meet a street, a street's name and the point where two
  // streets meet. Ids are 8-byte map entity ids of category 1 (sheet = map
  // id, plot = parcel, entity = edge).
  class AJunctioniser {
   public:
    virtual ~AJunctioniser() = default;
    // The road graph that answers which edges follow an edge (borrowed).
    virtual void setNeighbourFinder(routing::ARouting* finder) = 0;
    virtual std::vector<magma::MpvIds> crossingStreets(const magma::MpvIds& street) = 0;
    virtual std::u16string streetName(const magma::MpvIds& id) = 0;
    virtual TmPoint<int> junctionPoint(const magma::MpvIds& first, const magma::MpvIds& second) = 0;
  };

  virtual ~ASearchWizard() = default;

  // The page of the current step, as its state's handler gives it.
  virtual int32_t pageKind() = 0;
  virtual std::u16string title() = 0;
  // 0 to 23: the hint the search screen shows.
  virtual int32_t statusCode() = 0;
  virtual std::u16string resultText() = 0;
  virtual std::vector<SearchRow> pageRows() = 0;
  // The key of the handler's current selection.
  virtual std::string currentKey() = 0;
  virtual const SearchStep& currentRecord() = 0;
  virtual bool hasSelection() = 0;
  // Whether the event may be fired now.
  virtual bool canDo(int32_t event) = 0;
  virtual SearchResult resultRecord() = 0;
  // Whether a row with this key may be chosen.
  virtual bool canProceed(const std::string& key) = 0;
  // The rows carry POI type icons.
  virtual bool featureFlag() = 0;
  // The translator (borrowed, may be null) and the text id of the "any"
  // row's label.
  virtual void setTranslator(localisation::ATranslator* translator, uint32_t textId) = 0;
  virtual bool isUkPostcodeDb() = 0;
  // The event with the current key and the current step's text.
  virtual void fireEventWithKey(int32_t event) = 0;
  // Event 1 with `key` and the current step's text.
  virtual void chooseRow(const std::string& key) = 0;
  // Event 2 with the current key and `text`.
  virtual void typedText(const std::u16string& text) = 0;
  virtual void home() { fireEventWithKey(kEventHome); }
  virtual bool hasResult() { return resultRecord().action != 0; }
  // The result the current handler builds (stored among the recent
  // searches by the search screen).
  virtual SearchResult buildResult() = 0;

  // Rows per page of the lists, as the search screen measures them: the
  // letter list, the house numbers, the postcodes, the POIs (icon rows),
  // the details and the POI details.
  virtual void setListPageSize(int32_t rows) = 0;
  virtual void setHouseNumberPageSize(int32_t rows) = 0;
  virtual void setPostcodePageSize(int32_t rows) = 0;
  virtual void setPoiPageSize(int32_t rows) = 0;
  virtual void setDetailsPageSize(int32_t rows) = 0;
  virtual void setPoiDetailsPageSize(int32_t rows) = 0;
};

#endif  // AMBREL_SEARCH_ASEARCHWIZARD_H_
