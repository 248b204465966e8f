// "mef": sheet block files. "atlas": the atlas of map sheets.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "foundation/exception.h"
#include "foundation/filedriver/file_stream_reader.h"
#include "foundation/map_data_sets.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/BlockFileEx.h"
#include "mapdata/BlockPlotEx.h"
#include "mapdata/MefFormat.h"
#include "mapdata/MefPool.h"
#include "platform/text_codec.h"

namespace ambrel_dev {
namespace {

// Prints the entities of the current plot of `entry`; false when the plot's
// data ends inside an entity.
bool printEntities(MefPoolEntry& entry, int kind) {
  const magma::PlotInfoEx& info = entry.plotInfo();
  // The cursor is the entry's own, taken by reference and not rewound here. Groups and entities
  // therefore have to be read in stored order, each byte once, or all later values shift.
  magma::PairCursor& at = entry.cursor();
  int shift = info.header.shift;
  // Runs on across groups: groups of 3 and 2 entities print as entities 0 to 4.
  int index = 0;
  for (uint32_t g = 0; g < info.count(); ++g) {
    const magma::PlotInfoMember& group = info.members[g];
    for (int32_t e = 0; e < group.entityCount; ++e, ++index) {
      uint8_t classByte = at.readU8();
      // An icon uses the whole byte as its class. Lines and areas pack two values: the low five
      // bits are the class and the top three the flags, so byte 69 (binary 010 00101) gives class
      // 5 and flags 2.
      int cls = kind == magma::mef::kKindIcon ? classByte : classByte & 31;
      int flags = kind == magma::mef::kKindIcon ? 0 : classByte >> 5;
      uint32_t points = 1;
      // An icon has a single point and stores no count. Otherwise a variable group stores a 16-bit
      // count before each entity, while a fixed group gives the number of points after the first:
      // fixedExtra 3 means 4 points, one first pair and three deltas.
      if (kind != magma::mef::kKindIcon) points = group.isVariable() ? at.readU16() : group.fixedExtra + 1u;
      // Checked before any pair is decoded: a count read past the end means nothing, and the code
      // below takes for granted that a first point exists.
      if (at.bad || points == 0) return false;
      magma::pairDecoder(group.firstCoding)(at);
      std::vector<std::pair<int32_t, int32_t>> ring;
      // The first pair is placed against the plot's origin.
      ring.push_back({magma::placeCoordinate(at.x, shift, info.header.originX),
                      magma::placeCoordinate(at.y, shift, info.header.originY)});
      // Each later pair is placed against the point before it, so a single wrong delta would move
      // the whole rest of the entity. The loop ends at the first failed read; the point pushed for
      // that read is not printed, because the check below returns first.
      for (uint32_t k = 1; k < points && !at.bad; ++k) {
        magma::pairDecoder(group.deltaCoding)(at);
        ring.push_back({magma::placeCoordinate(at.x, shift, ring.back().first),
                        magma::placeCoordinate(at.y, shift, ring.back().second)});
      }
      if (at.bad) return false;
      // Areas are stored open. Repeating the first point closes the ring, so an area of 4 stored
      // points prints 5.
      if (kind == magma::mef::kKindArea) ring.push_back(ring.front());
      std::printf("  entity %d class %d flags %d points", index, cls, flags);
      for (size_t k = 0; k < ring.size(); ++k) std::printf(" %d,%d", ring[k].first, ring[k].second);
      std::printf("\n");
    }
  }
  return true;
}

// Prints the directory, then each plot with its groups and entities. A file that cannot be opened,
// or a directory or plot table cut short, ends the dump with 1; a bad plot is only marked in the
// output and the dump goes on, still returning 1 at the end.
int dumpMef(const std::string& file) {
  std::u16string path = platform::utf8ToUtf16(file);
  filedriver::FileStreamReader in;
  try {
    in.open(path, 1);
  } catch (const nolt::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  magma::BlockFileEx directory;
  if (!directory.read(in)) {
    std::fprintf(stderr, "%s: the directory is cut short\n", file.c_str());
    return 1;
  }
  // One kind holds for the whole file and decides how printEntities splits the class byte, counts
  // points and closes rings.
  int kind = directory.header.geometryKind;
  std::printf("kind %d header %d members %u\n", kind, directory.header.headerWord, directory.count());
  for (uint32_t i = 0; i < directory.count(); ++i) {
    std::printf("member %s %u\n", directory.members[i].name, static_cast<uint32_t>(directory.members[i].offset));
  }
  // A sheet file without a plot table holds no entities.
  if (!directory.has(magma::mef::kPlotMemberName)) {
    std::printf("plots 0\n");
    return 0;
  }
  in.seek(directory.find(magma::mef::kPlotMemberName).offset, 1);
  magma::BlockPlotEx plots;
  if (!plots.read(in)) {
    std::fprintf(stderr, "%s: the plot table is cut short\n", file.c_str());
    return 1;
  }
  // Both tables are in memory by now, and the pool entry is given the path for loading plots, so
  // this reader is no longer needed.
  in.close();
  std::printf("plots %u\n", plots.count());
  MefPool pool;
  // One entry serves all plots in turn: after a load, its plot info and cursor stand for plot i,
  // so a plot is printed completely before the next one is loaded.
  MefPoolEntry& entry = pool.entryFor(0);
  entry.beginPass();
  int result = 0;
  for (uint32_t i = 0; i < plots.count(); ++i) {
    const magma::BlockPlotMember& plot = plots.members[i];
    // The table keeps box corners in units of kBoxUnit, multiplied out here. The line is left open
    // for "nodata" or the level and data range to finish.
    std::printf("plot %u box %d %d %d %d", i, plot.minX * magma::mef::kBoxUnit, plot.minY * magma::mef::kBoxUnit,
                plot.maxX * magma::mef::kBoxUnit, plot.maxY * magma::mef::kBoxUnit);
    // A plot without data is a normal case and leaves the result at 0.
    if (!plot.hasData()) {
      std::printf(" nodata\n");
      continue;
    }
    uint32_t offset = 0;
    uint32_t length = 0;
    bool readable = plots.dataRange(i, offset, length);
    std::printf(" level %d offset %u length %u\n", plot.level(), offset, length);
    // A plot whose range cannot be determined is not loaded at all; either failure skips to the
    // next plot.
    if (!readable || !entry.load(0, static_cast<int32_t>(i), offset, length, path)) {
      std::printf("  unreadable\n");
      result = 1;
      continue;
    }
    const magma::PlotInfoEx& info = entry.plotInfo();
    std::printf("  origin %d %d shift %d groups %u\n", info.header.originX, info.header.originY, info.header.shift,
                info.count());
    for (uint32_t g = 0; g < info.count(); ++g) {
      const magma::PlotInfoMember& group = info.members[g];
      std::printf("  group %u entities %d first %d delta %d extra %d\n", g, group.entityCount, group.firstCoding,
                  group.deltaCoding, group.fixedExtra);
    }
    // Entities decoded before the cut are already printed, so "cut short" follows the last whole
    // one.
    if (!printEntities(entry, kind)) {
      std::printf("  cut short\n");
      result = 1;
    }
  }
  entry.endPass();
  return result;
}

// Decodes one pair in coding N from the bytes on standard input.
int decodeCoding(const std::string& codingText) {
  // Text that is not a number becomes 0 through atoi and is looked up like any other coding.
  magma::PairDecoder decoder = magma::pairDecoder(std::atoi(codingText.c_str()));
  if (decoder == nullptr) {
    std::fprintf(stderr, "coding %s has no decoder (2 to 7)\n", codingText.c_str());
    return 2;
  }
  std::vector<uint8_t> bytes;
  // The character stays an int until it is compared with EOF, so that a byte of 255 is not taken
  // for the end of input.
  for (int c; (c = std::getchar()) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  // The cursor points into the vector's storage, so nothing may be added to `bytes` from here on.
  magma::PairCursor at{bytes.data(), bytes.data() + bytes.size()};
  decoder(at);
  if (at.bad) {
    // The coding number is also its length in bytes, hence printed twice: coding 4 needs 4 bytes.
    // Surplus input is not reported.
    std::fprintf(stderr, "coding %s needs %s bytes, %zu given\n", codingText.c_str(), codingText.c_str(),
                 bytes.size());
    return 1;
  }
  std::printf("%d %d\n", at.x, at.y);
  return 0;
}

int runMef(const Arguments& args) {
  if (args.size() == 2 && args[0] == "dump") return dumpMef(args[1]);
  if (args.size() == 2 && args[0] == "coding") return decodeCoding(args[1]);
  std::fprintf(stderr, "usage: mef dump FILE | mef coding N < BYTES\n");
  return 2;
}

std::string narrow(const std::u16string& text) { return platform::utf16ToUtf8(text); }

// Options and words of an atlas command line.
struct AtlasRequest {
  std::string file;
  std::string maps;     // --maps: the start-up map list
  std::string select;   // --select: the available list
  // Kept apart from the texts so that a list given as an empty string still counts as given.
  bool hasMaps = false;
  bool hasSelect = false;
  std::vector<std::string> words;
};

// Options may stand anywhere. The first other word is the file and the rest form the command: "F
// --maps L files 3" gives file F, maps L and the words "files" and "3".
bool parseAtlasRequest(const Arguments& args, AtlasRequest& request) {
  for (size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--maps" || args[i] == "--select") && i + 1 < args.size()) {
      bool maps = args[i] == "--maps";
      (maps ? request.maps : request.select) = args[++i];
      (maps ? request.hasMaps : request.hasSelect) = true;
    } else if (request.file.empty()) {
      request.file = args[i];
    } else {
      request.words.push_back(args[i]);
    }
  }
  return !request.file.empty() && !request.words.empty();
}

// Applies the selections, then answers one command; 2 tells runAtlas to print the usage. The words
// must not be empty, which parseAtlasRequest ensures. --select takes effect before --maps,
// whatever their order on the command line.
int printAtlas(AtlasTree& atlas, const AtlasRequest& request) {
  const std::vector<std::string>& w = request.words;
  if (request.hasSelect) atlas.selectMaps(platform::utf8ToUtf16(request.select));
  if (request.hasMaps) {
    // As at start-up: list the maps, then switch every continent on.
    atlas.setSelectionById(platform::utf8ToUtf16(request.maps), 1);
    atlas.selectAll(AtlasSheet::kOn);
  }
  if (w[0] == "store" || (w[0] == "subtree" && w.size() == 2)) {
    std::string line;
    auto add = [&line](const AtlasSheet& sheet) {
      if (!line.empty()) line.push_back(' ');
      line.append(narrow(sheet.id));
    };
    if (w[0] == "store") {
      for (const AtlasSheet& sheet : atlas.sheetStore()) add(sheet);
    } else {
      for (const AtlasSheet& sheet : atlas.subtreeOf(platform::utf8ToUtf16(w[1]))) add(sheet);
    }
    std::printf("%s\n", line.c_str());
  } else if (w[0] == "states") {
    for (const AtlasSheet& sheet : atlas.sheetStore()) {
      std::printf("%s level %d listed %d available %d switch %d state %d\n", narrow(sheet.id).c_str(), sheet.level,
                  sheet.listed, sheet.available, sheet.switchValue, sheet.state);
    }
  } else if (w[0] == "files" && w.size() == 2) {
    // The active sheets after a start-up selection, else every sheet.
    int filter = request.hasMaps || request.hasSelect ? AtlasCategoriser::kActiveSheets : AtlasCategoriser::kAllSheets;
    for (const AtlasFile& file : atlas.filesOfKind(std::atoi(w[1].c_str()), filter)) {
      std::printf("%s %u %d %s\n", narrow(file.sheetId).c_str(), file.mapId, file.number, narrow(file.path).c_str());
    }
  } else if (w[0] == "imports") {
    for (const ImportCategory& import : atlas.importCategories()) {
      const AtlasSheet* sheet = atlas.findSheet(platform::utf8ToUtf16(nolt::mapSetName(import.mapId)));
      std::printf("%s %u version %d name %s folder %s\n", narrow(sheet->id).c_str(), import.mapId, import.version,
                  narrow(import.name).c_str(), narrow(sheet->dataFolder).c_str());
    }
    auto [first, last] = atlas.nextImportMapId();
    std::printf("next %u %u\n", first, last);
  } else if (w[0] == "setting" && w.size() == 2) {
    std::printf("%s\n", narrow(atlas.appSetting(platform::utf8ToUtf16(w[1]))).c_str());
  } else if (w[0] == "bounds") {
    geometry::Box box = atlas.bounds();
    std::printf("%d,%d,%d,%d\n", box.minX, box.minY, box.maxX, box.maxY);
  } else {
    return 2;
  }
  return 0;
}

int runAtlas(const Arguments& args) {
  AtlasRequest request;
  // Starting at 2 lets a malformed command line and a command printAtlas does not know share the
  // usage message below. An exception returns 1 directly, without the usage.
  int result = 2;
  if (parseAtlasRequest(args, request)) {
    try {
      AtlasTree atlas(platform::utf8ToUtf16(request.file));
      result = printAtlas(atlas, request);
    } catch (const nolt::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  if (result == 2) {
    std::fprintf(stderr,
                 "usage: atlas FILE [--maps LIST] [--select LIST] store | subtree ID | states | files KIND | imports"
                 " | setting KEY | bounds\n");
  }
  return result;
}

// Constructing this object during static initialisation is what hands over the command's name,
// help text and handler; no code here calls runAtlas by name.
const Registration kAtlas("atlas",
                          "atlas FILE [--maps L] [--select L] store|subtree ID|states|files KIND|imports|setting KEY|bounds"
                          "   the atlas of map sheets",
                          runAtlas);

const Registration kMef("mef", "mef dump FILE | coding N   print a sheet block file; decode one point pair from stdin",
                        runMef);

}  // namespace
}  // namespace ambrel_dev
