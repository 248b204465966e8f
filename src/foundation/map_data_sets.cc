#include "foundation/map_data_sets.h"

#include <cstring>

namespace nolt {
namespace {

struct MapDataSet {
  char name[64];
  uint16_t id;
};

// The map data sets, by name; ids run from 1 to 255 with gaps and no name or
// id appears twice. The user-import slots import_N have the id 255 - N.
constexpr MapDataSet kMapDataSets[] = {
    {"user", 1}, {"common", 2}, {"import", 3}, {"britain_ta", 10}, {"britain_ta_north", 11},
    {"britain_ta_south", 12}, {"britain_ta_center", 13}, {"britain_ta_pcd", 14},
    {"britain_ta_pcd_detailed", 15}, {"germany_ta", 20}, {"germany_ta_north", 21},
    {"germany_ta_south", 22}, {"germany_ta_west", 23}, {"germany_ta_east", 24}, {"france_ta", 30},
    {"france_ta_north", 31}, {"france_ta_south", 32}, {"france_ta_west", 33},
    {"france_ta_east", 34}, {"italy_ta", 40}, {"italy_ta_north", 41}, {"italy_ta_south", 42},
    {"italy_ta_center", 43}, {"spain_ta", 50}, {"spain_ta_north", 51}, {"spain_ta_south", 52},
    {"spain_ta_west", 53}, {"spain_ta_east", 54}, {"andorra_ta", 60}, {"austria_ta", 61},
    {"belgium_ta", 62}, {"cr_ta", 63}, {"denmark_ta", 64}, {"finland_ta", 65}, {"greece_ta", 66},
    {"hungary_ta", 67}, {"ireland_ta", 68}, {"luxembourg_ta", 69}, {"netherlands_ta", 70},
    {"norway_ta", 71}, {"poland_ta", 72}, {"portugal_ta", 73}, {"russia_ta", 74},
    {"sanmarino_ta", 75}, {"slovakia_ta", 76}, {"sweden_ta", 77}, {"switzerland_ta", 78},
    {"turkey_ta", 79}, {"albania_ta", 80}, {"belarus_ta", 81}, {"bosniaherzegowina_ta", 82},
    {"bulgaria_ta", 83}, {"croatia_ta", 84}, {"estonia_ta", 85}, {"latvia_ta", 86},
    {"lithuania_ta", 87}, {"macedonia_ta", 88}, {"moldova_ta", 89}, {"romania_ta", 90},
    {"serbiamontenegro_ta", 91}, {"slovenia_ta", 92}, {"ukraine_ta", 93}, {"europe_ta", 100},
    {"outerworld_ta", 101}, {"greece_tn", 110}, {"greece_tr", 111}, {"poland_em", 112},
    {"cyprus_tr", 113}, {"europe_em", 114}, {"america_ta", 128}, {"usa_alaska_ta", 129},
    {"usa_alabama_ta", 130}, {"usa_arkansas_ta", 131}, {"usa_arizona_ta", 132},
    {"usa_california_ta", 133}, {"usa_california_ta_1", 134}, {"usa_california_ta_2", 135},
    {"usa_california_ta_3", 136}, {"usa_california_ta_4", 137}, {"usa_colorado_ta", 138},
    {"usa_connecticut_ta", 139}, {"usa_delaware_ta", 140}, {"usa_florida_ta", 141},
    {"usa_florida_ta_1", 142}, {"usa_florida_ta_2", 143}, {"usa_georgia_ta", 144},
    {"usa_georgia_ta_1", 145}, {"usa_georgia_ta_2", 146}, {"usa_hawaii_ta", 147},
    {"usa_illinois_ta", 148}, {"usa_illinois_ta_1", 149}, {"usa_illinois_ta_2", 150},
    {"usa_iowa_ta", 151}, {"usa_idaho_ta", 152}, {"usa_indiana_ta", 153}, {"usa_kansas_ta", 154},
    {"usa_kentucky_ta", 155}, {"usa_louisiana_ta", 156}, {"usa_michigan_ta", 157},
    {"usa_michigan_ta_1", 158}, {"usa_michigan_ta_2", 159}, {"usa_missouri_ta", 160},
    {"usa_missouri_ta_1", 161}, {"usa_missouri_ta_2", 162}, {"usa_massachusetts_ta", 163},
    {"usa_maryland_ta", 164}, {"usa_maine_ta", 165}, {"usa_minnesota_ta", 166},
    {"usa_mississippi_ta", 167}, {"usa_montana_ta", 168}, {"usa_newyork_ta", 169},
    {"usa_newyork_ta_1", 170}, {"usa_newyork_ta_2", 171}, {"usa_northcarolina_ta", 172},
    {"usa_northdakota_ta", 173}, {"usa_nebraska_ta", 174}, {"usa_newhampshire_ta", 175},
    {"usa_newjersey_ta", 176}, {"usa_newmexico_ta", 177}, {"usa_nevada_ta", 178},
    {"usa_ohio_ta", 179}, {"usa_ohio_ta_1", 180}, {"usa_ohio_ta_2", 181}, {"usa_oklahoma_ta", 182},
    {"usa_oregon_ta", 183}, {"usa_pennsylvania_ta", 184}, {"usa_pennsylvania_ta_1", 185},
    {"usa_pennsylvania_ta_2", 186}, {"usa_puertorico_ta", 187}, {"usa_rhodeisland_ta", 188},
    {"usa_southcarolina_ta", 189}, {"usa_southdakota_ta", 190}, {"usa_texas_ta", 191},
    {"usa_texas_ta_1", 192}, {"usa_texas_ta_2", 193}, {"usa_texas_ta_3", 194},
    {"usa_texas_ta_4", 195}, {"usa_tennessee_ta", 196}, {"usa_utah_ta", 197},
    {"usa_virginia_ta", 198}, {"usa_vermont_ta", 199}, {"usa_washington_ta", 200},
    {"usa_washingtondc_ta", 201}, {"usa_wisconsin_ta", 202}, {"usa_westvirginia_ta", 203},
    {"usa_wyoming_ta", 204}, {"canada_ta", 205}, {"usa_ta", 206}, {"ow_america_ta", 207},
    {"import_29", 226}, {"import_28", 227}, {"import_27", 228}, {"import_26", 229},
    {"import_25", 230}, {"import_24", 231}, {"import_23", 232}, {"import_22", 233},
    {"import_21", 234}, {"import_20", 235}, {"import_19", 236}, {"import_18", 237},
    {"import_17", 238}, {"import_16", 239}, {"import_15", 240}, {"import_14", 241},
    {"import_13", 242}, {"import_12", 243}, {"import_11", 244}, {"import_10", 245},
    {"import_9", 246}, {"import_8", 247}, {"import_7", 248}, {"import_6", 249}, {"import_5", 250},
    {"import_4", 251}, {"import_3", 252}, {"import_2", 253}, {"import_1", 254}, {"import_0", 255},
};

}  // namespace

int mapSetMaxId() {
  int maxId = -1;
  for (const MapDataSet& set : kMapDataSets) {
    if (set.id > maxId) maxId = set.id;
  }
  return maxId;
}

const char* mapSetName(uint16_t id) {
  for (const MapDataSet& set : kMapDataSets) {
    if (set.id == id) return set.name;
  }
  return nullptr;
}

uint16_t mapSetId(const char* name) {
  if (name == nullptr) return kNoMapSet;
  for (const MapDataSet& set : kMapDataSets) {
    if (std::strcmp(set.name, name) == 0) return set.id;
  }
  return kNoMapSet;
}

}  // namespace nolt
