// osm-read FORMAT FILE KEY...: reads the OpenStreetMap file FILE, in
// libosmium's FORMAT ("osm", "osm.bz2", "pbf"), and writes to standard
// output what the atlas compiler takes of it (extract_writer.h), the tags
// of nodes and ways kept only for the keys KEY. On a fault of the file:
// nothing but the fault's line (input_fault.h) on standard error, status 1;
// without the memory: "memory", status 1. Usage faults: status 2.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "extract_reader.h"
#include "extract_writer.h"
#include "input_fault.h"
#include "way_fitting.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: osm-read FORMAT FILE KEY...\n", stderr);
    return 2;
  }
  osmread::Extract extract;
  try {
    osmread::readExtract(argv[2], argv[1], std::vector<std::string>(argv + 3, argv + argc), extract);
    osmread::sortNodes(extract);
    osmread::fitWays(extract);
  } catch (const osmread::InputFault& fault) {
    std::fprintf(stderr, "%s\n", fault.what());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fputs("memory\n", stderr);
    return 1;
  } catch (const std::exception& e) {
    // What the library refuses: the reason on one line.
    std::string reason = e.what();
    for (char& c : reason) {
      if (c == '\n' || c == '\t') c = ' ';
    }
    std::fprintf(stderr, "read\t%s\n", reason.c_str());
    return 1;
  }
  if (!osmread::writeExtract(extract, stdout)) return 3;
  return 0;
}
