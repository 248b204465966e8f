/*
 * Writes the tour list as JSON text when the dump section is asked for. dumpTours() only stores a
 * borrowed pointer, and toursJson() reads the list through it at each dump, so the caller must
 * pass null before the list is destroyed.
 */
#include "screens/ToursDump.h"

#include <sstream>
#include <string>

#include "platform_gui/display.h"
#include "render/tour.h"
#include "render/tour_list.h"

namespace korvane {

namespace {

const ptolemaios::TourList* dumpedTours = nullptr;

std::string toursJson() {
  if (dumpedTours == nullptr) return "null";
  std::ostringstream json;
  json << '[';
  const char* separator = "";
  for (const auto& tour : dumpedTours->tours()) {
    json << separator << "{\"id\": " << tour->id() << ", \"visible\": " << (tour->visible ? "true" : "false")
         << ", \"positions\": [";
    // Index 0 is the newest position, so counting down gives the oldest first: three positions are
    // written as 2, 1, 0.
    for (int32_t i = tour->count() - 1; i >= 0; --i) {
      const ptolemaios::Position& position = tour->position(i);
      json << '[' << position.x << ", " << position.y << ']' << (i > 0 ? ", " : "");
    }
    json << "], \"count\": " << tour->count();
    if (tour->count() > 0) {
      json << ", \"last\": [" << tour->position(0).x << ", " << tour->position(0).y << ']';
    } else {
      json << ", \"last\": null";
    }
    json << ", \"headIndex\": " << tour->headIndex << ", \"headAngle\": " << tour->headAngle << '}';
    separator = ", ";
  }
  json << ']';
  return json.str();
}

}  // namespace

void dumpTours(const ptolemaios::TourList* tours) {
  // The static's initialiser runs on the first call only, so later calls just exchange the list.
  static const bool registered = (platform::registerDumpSection("tours", toursJson), true);
  (void)registered;
  dumpedTours = tours;
}

}  // namespace korvane
