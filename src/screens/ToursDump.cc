#include "screens/ToursDump.h"

#include <string>

#include "platform/gui/display.h"
#include "render/tour.h"
#include "render/tour_list.h"

namespace korvane {

namespace {

const ptolemaios::TourList* dumpedTours = nullptr;

std::string toursJson() {
  if (dumpedTours == nullptr) return "null";
  std::string json = "[";
  for (const auto& tour : dumpedTours->tours()) {
    if (json.size() > 1) json += ", ";
    json += "{\"id\": " + std::to_string(tour->id()) + ", \"visible\": " + (tour->visible ? "true" : "false") +
            ", \"positions\": [";
    for (int32_t i = tour->count() - 1; i >= 0; --i) {
      const ptolemaios::Position& position = tour->position(i);
      json += "[" + std::to_string(position.x) + ", " + std::to_string(position.y) + "]" + (i > 0 ? ", " : "");
    }
    json += "]}";
  }
  return json + "]";
}

}  // namespace

void dumpTours(const ptolemaios::TourList* tours) {
  static const bool registered = (platform::registerDumpSection("tours", toursJson), true);
  (void)registered;
  dumpedTours = tours;
}

}  // namespace korvane
