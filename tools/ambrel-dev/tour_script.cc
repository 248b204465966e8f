/*
 * Interprets a tour script one line at a time. The loop passes each line that is neither blank nor
 * a comment to the command runner, which edits the tour list or redraws the view. Both work on the
 * caller's objects, so their state carries from line to line and stays as it is after a failure.
 * The runner sets a bare message, and the loop puts the line number in front.
 */
#include "tour_script.h"

#include <sstream>

#include "foundation/text_conversion.h"
#include "mapdata/ViewBase.h"
#include "render/canvas.h"
#include "render/tour_list.h"
#include "render/view_core.h"

namespace ambrel_dev {

namespace {

// Reads the rest of the line after one separating blank.
std::string restOf(std::istringstream& words) {
  std::string rest;
  std::getline(words, rest);
  // Only one blank goes, so further leading blanks stay part of a property value or file name.
  if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  return rest;
}

// Runs one command line; answers false with `error` set when it is bad.
bool runCommand(const std::string& line, crust::ViewCore& core, ptolemaios::MemoryCanvas& canvas,
                ptolemaios::TourList& tours, std::string& error) {
  std::istringstream words(line);
  std::string command;
  std::int32_t id = 0;
  // The number is read before the command is known, so even an unknown word without a number gets
  // this message.
  words >> command >> id;
  if (!words) {
    error = "expected a command and a tour id";
    return false;
  }
  if (command == "tour") {
    std::int32_t ring = 0;
    if (!(words >> ring)) ring = 0;
    tours.addTour(id, ring);
    return true;
  }
  if (command == "set") {
    std::string name;
    if (!(words >> name)) {
      error = "expected a property name";
      return false;
    }
    tours.setTourProperty(id, name, nolt::toWide(restOf(words)));
    return true;
  }
  if (command == "at") {
    TmPoint<int> point{};
    if (!(words >> point.x >> point.y)) {
      error = "expected a frame pixel x y";
      return false;
    }
    std::int32_t image = 1;
    // A word that is not a number makes the read store 0, so the default has to be put back.
    if (!(words >> image)) image = 1;
    // Converts the point in place from frame pixels to map coordinates, the form the position is
    // added in.
    core.projectionQuery(point, magma::ViewBase::kScreenToMap);
    tours.addPosition(id, point, 0, 0, static_cast<std::int16_t>(image));
    return true;
  }
  if (command == "draw") {
    // `id` holds the level here.
    const std::string file = restOf(words);
    if (file.empty()) {
      error = "expected a picture file";
      return false;
    }
    core.setRedrawLevel(id);
    core.draw();
    if (!canvas.writePng(file)) {
      error = "cannot write " + file;
      return false;
    }
    return true;
  }
  error = "unknown command \"" + command + "\"";
  return false;
}

}  // namespace

bool runTourScript(const std::string& text, crust::ViewCore& core, ptolemaios::MemoryCanvas& canvas,
                   ptolemaios::TourList& tours, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    // A script with CRLF line ends would otherwise carry the '\r' into a property value or file
    // name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!runCommand(line, core, canvas, tours, error)) {
      error = "line " + std::to_string(number) + ": " + error;
      return false;
    }
  }
  return true;
}

}  // namespace ambrel_dev
