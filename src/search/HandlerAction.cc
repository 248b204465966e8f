// The action pages and the result they yield.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <optional>
#include <tuple>
#include <utility>

#include "foundation/number_text.h"
#include "foundation/text_conversion.h"
#include "mapdata/Convert.h"
#include "search/Detailer.h"
#include "search/Handlers.h"

namespace {

// The action states.
constexpr int32_t kAddress = 8;
constexpr int32_t kCity = 12;
constexpr int32_t kPoi = 18;
constexpr int32_t kImport = 23;
constexpr int32_t kPostcode = 29;
// The postcode category of the search configuration.
constexpr uint16_t kPostcodeCategory = 33;
// A postcode key chosen from its page: table, map id, x, y and page index.
constexpr size_t kListedPostcodeFields = 5;

// The details list and the selection of a state whose object is a chosen
// place; a null purpose for the other states.
struct Place {
  const char16_t* purpose;
  std::string SearchWizard::*selection;
};

Place placeOf(int32_t state) {
  switch (state) {
    case kAddress:
      return {u"streetdet", &SearchWizard::streetSelection};
    case kCity:
      return {u"citydet", &SearchWizard::settlementSelection};
    case kPoi:
      return {u"poidet", &SearchWizard::poiSelection};
    case kImport:
      return {u"importdet", &SearchWizard::importSelection};
    default:
      return {nullptr, nullptr};
  }
}

// A crossing street was chosen: its junction is the address.
bool hasCrossing(const SearchWizard& wizard) { return !wizard.junctionKey.empty() && wizard.junctionKey != "ANY"; }

// The text of the single house number chosen: the third field of the last
// part of its key ("plot,entity;...;plot,entity,number"); empty for a range
// or the "any" row.
std::string chosenNumber(const SearchWizard& wizard) {
  std::vector<std::string> parts = nolt::splitNarrow(wizard.houseNumberKey, ";", false);
  if (parts.empty()) return {};
  std::vector<std::string> fields = nolt::splitNarrow(parts.back(), ",", false);
  return fields.size() == 3 ? fields[2] : std::string();
}

// The listed range row the house-number key names; null for a single
// number, a house text, the "any" row or a key no longer listed.
const SearchRow* chosenRangeRow(const SearchWizard& wizard) {
  const std::string& key = wizard.houseNumberKey;
  // The "any" row's key begins with a blank.
  if (key.empty() || key.front() == ' ' || !chosenNumber(wizard).empty()) return nullptr;
  const std::vector<SearchRow>& rows = wizard.houseNumberRows;
  const auto row = std::find_if(rows.begin(), rows.end(), [&key](const SearchRow& r) { return r.key == key; });
  return row != rows.end() ? &*row : nullptr;
}

// The segments the house-number key names ("plot,entity" parts, a single
// number's with the number after them), taken as they are.
std::vector<magma::MpvIds> houseRowSegments(const SearchWizard& wizard) {
  std::vector<std::string> street = search::splitUnmarkedKey(wizard.streetSelection);
  std::vector<magma::MpvIds> ids;
  if (street.empty()) return ids;
  uint16_t sheet = search::databaseIdsOfPart(street.front(), 1).sheet;
  for (const std::string& part : nolt::splitNarrow(wizard.houseNumberKey, ";", false)) {
    std::vector<std::string> fields = nolt::splitNarrow(part, ",", false);
    if (fields.empty()) continue;
    if (fields.size() == 3) fields.pop_back();
    ids.push_back(magma::MpvIds{1, sheet, static_cast<uint16_t>(nolt::parseUIntNarrow(fields.front())),
                                static_cast<uint16_t>(nolt::parseUIntNarrow(fields.back()))});
  }
  return ids;
}

// Every segment of the chosen street.
std::vector<magma::MpvIds> allStreetSegments(SearchWizard& wizard) {
  std::vector<magma::MpvIds> ids;
  for (const std::string& part : search::splitUnmarkedKey(wizard.streetSelection)) {
    wizard.converter().dbToMap({search::databaseIdsOfPart(part, 1)}, ids);
  }
  return ids;
}

const std::string& fieldOf(const std::vector<std::string>& fields, size_t i) {
  static const std::string kNone;
  return i < fields.size() ? fields[i] : kNone;
}

}  // namespace

int32_t SearchWizard::HandlerAction::chooseTarget(int32_t, const std::string&, const std::u16string&,
                                                  SearchWizard& wizard) {
  wizard.result = SearchResult();
  return 0;
}

void SearchWizard::HandlerAction::onEnter(int32_t event, const std::string&, const std::u16string&,
                                          SearchWizard& wizard, bool) {
  if (event < kEventNavigateTo || event > kEventAddToFavourites) return;
  SearchResult result;
  result.action = static_cast<uint32_t>(event);
  result.ids = objectIds(wizard);
  std::tie(result.x, result.y) = resultPosition(wizard);
  result.title = title(wizard);
  wizard.result = std::move(result);
}

SearchResult SearchWizard::HandlerAction::buildResult(SearchWizard& wizard) {
  SearchResult result;
  result.ids = objectIds(wizard);
  std::tie(result.x, result.y) = resultPosition(wizard);
  result.title = title(wizard);
  result.text = resultText(wizard);
  return result;
}

std::u16string SearchWizard::HandlerAction::title(SearchWizard& wizard) {
  std::u16string text = resultText(wizard);
  // The first part that is not empty.
  size_t begin = text.find_first_not_of(u',');
  if (begin == std::u16string::npos) return {};
  return text.substr(begin, text.find(u',', begin) - begin);
}

int32_t SearchWizard::HandlerAction::pageKind() const { return kPageAction; }

std::u16string SearchWizard::HandlerAction::resultText(SearchWizard& wizard) {
  int32_t state = wizard.steps.current().state;
  if (state == kPostcode) return wizard.postcodeText;
  Place place = placeOf(state);
  if (place.purpose == nullptr) return {};
  std::u16string text = detailsText(wizard, place.purpose, wizard.*place.selection);
  // The house number chosen, or the one a range row lands on, follows the
  // street's name: "Street 43, Town".
  std::string number;
  if (state == kAddress && !hasCrossing(wizard)) {
    number = chosenNumber(wizard);
    if (number.empty()) {
      if (std::optional<House> house = chosenHouse(wizard)) number = house->text;
    }
  }
  if (!number.empty() && !text.empty()) {
    text.insert(std::min(text.find(u','), text.size()), u" " + nolt::toWide(number));
  }
  return text;
}

SearchResult SearchWizard::HandlerAction::resultRecord(SearchWizard& wizard) { return wizard.result; }

bool SearchWizard::HandlerAction::canDo(SearchWizard&, int32_t event) {
  return event >= kEventNavigateTo && event <= kEventAddToFavourites;
}

std::u16string SearchWizard::HandlerAction::detailsText(SearchWizard& wizard, const std::u16string& purpose,
                                                        const std::string& selection) {
  Detailer& details = *wizard.detailer(purpose);
  std::string key = "+";
  key += search::stripKeyMarker(selection);
  details.init(key, search::anyRowLabel(wizard));
  std::vector<SearchRow> rows = details.pageRows(0);
  return rows.empty() ? std::u16string() : rows.front().text;
}

std::vector<magma::MpvIds> SearchWizard::HandlerAction::objectIds(SearchWizard& wizard) {
  int32_t state = wizard.steps.current().state;
  if (state == kAddress) {
    // A crossing or a house's address point is given by its position.
    if (hasCrossing(wizard) || chosenHouse(wizard)) return {};
    return streetIds(wizard);
  }
  if (state == kPostcode) {
    std::vector<std::string> fields = nolt::splitNarrow(wizard.postcodeKey, ",", true);
    // A listed postcode is given by its position.
    if (fields.size() == kListedPostcodeFields) return {};
    return postcodeIds(wizard, fields);
  }
  Place place = placeOf(state);
  if (place.purpose == nullptr) return {};
  return selectionIds(wizard, wizard.*place.selection, *wizard.detailer(place.purpose));
}

std::pair<int32_t, int32_t> SearchWizard::HandlerAction::resultPosition(SearchWizard& wizard) {
  int32_t state = wizard.steps.current().state;
  if (state == kAddress && hasCrossing(wizard)) {
    std::vector<std::string> fields = nolt::splitNarrow(wizard.junctionKey, ",", true);
    return {nolt::parseIntNarrow(fieldOf(fields, 0)), nolt::parseIntNarrow(fieldOf(fields, 1))};
  }
  if (state == kAddress) {
    if (std::optional<House> house = chosenHouse(wizard)) return house->point;
  }
  if (state == kPostcode) {
    std::vector<std::string> fields = nolt::splitNarrow(wizard.postcodeKey, ",", true);
    if (fields.size() == kListedPostcodeFields) {
      return {nolt::parseIntNarrow(fields[2]), nolt::parseIntNarrow(fields[3])};
    }
  }
  return {INT_MAX, INT_MAX};
}

std::optional<SearchWizard::HandlerAction::House> SearchWizard::HandlerAction::chosenHouse(SearchWizard& wizard) {
  if (hasCrossing(wizard)) return std::nullopt;
  const std::string number = chosenNumber(wizard);
  const SearchRow* range = number.empty() ? chosenRangeRow(wizard) : nullptr;
  if (number.empty() && range == nullptr) return std::nullopt;
  // The row's own segments first, then the rest of the street's: the
  // atlas keeps a point on whichever of the street's segments it chose.
  std::vector<magma::MpvIds> segments = houseRowSegments(wizard);
  const auto ownEnd = static_cast<std::ptrdiff_t>(segments.size());
  for (const magma::MpvIds& segment : allStreetSegments(wizard)) {
    const auto same = [&segment](const magma::MpvIds& s) { return magma::sameIds(s, segment); };
    if (std::none_of(segments.begin(), segments.begin() + ownEnd, same)) segments.push_back(segment);
  }
  HouseNumbersCbk* records = wizard.houseNumbers();
  std::optional<House> house;
  const auto find = [&](const std::string& named) {
    const std::u16string text = nolt::toWide(named);
    const bool plain = HandlerHouseNumbers::isAllDigits(text);
    int32_t x = 0;
    int32_t y = 0;
    for (const magma::MpvIds& segment : segments) {
      if (plain ? wizard.converter().housePosition(segment, nolt::parseUIntNarrow(named), x, y)
                : records != nullptr &&
                      wizard.converter().houseTextPosition(records->entityRecord(segment), text, x, y)) {
        house = House{named, {x, y}};
        return true;
      }
    }
    return false;
  };
  if (range == nullptr) {
    find(number);
  } else {
    HandlerHouseNumbers::anyNumber(*range, [&find](uint32_t n) { return find(std::to_string(n)); });
  }
  return house;
}

std::vector<magma::MpvIds> SearchWizard::HandlerAction::streetIds(SearchWizard& wizard) {
  return wizard.houseNumberKey.empty() ? allStreetSegments(wizard) : houseRowSegments(wizard);
}

std::vector<magma::MpvIds> SearchWizard::HandlerAction::selectionIds(SearchWizard& wizard, const std::string& key,
                                                                     const Detailer& details) {
  std::vector<magma::MpvIds> ids;
  for (const std::string& part : nolt::splitNarrow(search::stripKeyMarker(key), ";", false)) {
    std::vector<std::string> fields = nolt::splitNarrow(part, ",", false);
    if (fields.empty()) continue;
    wizard.converter().dbToMap({search::databaseIdsOfPart(part, details.categoryId(fields.front()))}, ids);
  }
  return ids;
}

std::vector<magma::MpvIds> SearchWizard::HandlerAction::postcodeIds(SearchWizard& wizard,
                                                                    const std::vector<std::string>& fields) {
  std::vector<magma::MpvIds> ids;
  if (fields.size() < 3) return ids;
  magma::DbsIds record{kPostcodeCategory, static_cast<uint16_t>(nolt::parseUIntNarrow(fields[1])),
                       nolt::parseUIntNarrow(fields[2])};
  wizard.converter().dbToMap({record}, ids);
  return ids;
}
