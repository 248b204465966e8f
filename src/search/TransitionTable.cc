#include "search/TransitionTable.h"

#include "search/ASearchWizard.h"

namespace search {
namespace {

constexpr int32_t kForward = 32;
constexpr int32_t kBack = 33;
constexpr int32_t kStay = 34;
constexpr int32_t kMenu = 0;

// A list state: choosing a row and "next" take the same targets; back,
// home and paging have one list entry per target; a state with a text
// field stays on typed text.
void addListState(TransitionTable& table, int32_t state, std::vector<int32_t> chosen, bool textField) {
  const size_t n = chosen.size();
  table[{state, kEventRowChosen}] = chosen;
  table[{state, kEventNext}] = chosen;
  if (textField) table[{state, kEventTextTyped}] = std::vector<int32_t>(n, kStay);
  table[{state, kEventBack}] = std::vector<int32_t>(n, kBack);
  table[{state, kEventHome}] = std::vector<int32_t>(n, kMenu);
  table[{state, kEventPageUp}] = std::vector<int32_t>(n, kStay);
  table[{state, kEventPageDown}] = std::vector<int32_t>(n, kStay);
}

// An action page: back, home, and the actions, which keep the page.
void addActionState(TransitionTable& table, int32_t state) {
  table[{state, kEventBack}] = {kBack};
  table[{state, kEventHome}] = {kMenu};
  for (int32_t action = kEventNavigateTo; action <= kEventAddToFavourites; ++action) {
    table[{state, action}] = {kStay};
  }
}

}  // namespace

TransitionTable buildTransitionTable() {
  TransitionTable table;
  // The menu: each search goes to its country step, to the step after it
  // when there is one country, or forward.
  table[{0, kEventHome}] = {kMenu, kMenu, kMenu};
  table[{0, kEventNext}] = {kForward, kForward, kForward};
  table[{0, kEventAddressSearch}] = {1, 2, kForward};
  table[{0, kEventCitySearch}] = {9, 10, kForward};
  table[{0, kEventPoiSearch}] = {13, 14, kForward};
  table[{0, kEventPostcodeSearch}] = {27, 28, kForward};
  table[{0, kEventImportSearch}] = {20, 20, kForward};

  // Address.
  addListState(table, 1, {2, kForward}, true);
  addListState(table, 2, {4, 3, kForward}, true);
  addListState(table, 3, {4, kForward}, false);
  addListState(table, 4, {8, 6, 5, kForward, 7}, true);
  addListState(table, 5, {8, 6, kForward, 7}, false);
  addListState(table, 6, {8, kForward, 7}, true);
  addListState(table, 7, {8, kForward}, true);
  // City.
  addListState(table, 9, {10, kForward}, true);
  addListState(table, 10, {12, 11, kForward}, true);
  addListState(table, 11, {12, kForward}, false);
  // POI.
  addListState(table, 13, {14, kForward}, true);
  addListState(table, 14, {15, kForward, 16}, false);
  addListState(table, 15, {16, kForward}, false);
  addListState(table, 16, {18, 17, kForward}, true);
  addListState(table, 17, {18, kForward}, false);
  // Imports.
  addListState(table, 20, {21, kForward}, false);
  addListState(table, 21, {23, 22, kForward}, true);
  addListState(table, 22, {23, kForward}, false);
  // Postcode.
  addListState(table, 27, {28, kForward}, true);
  addListState(table, 28, {29, kForward}, true);

  for (int32_t state : {8, 12, 18, 23, 29}) addActionState(table, state);
  return table;
}

}  // namespace search
