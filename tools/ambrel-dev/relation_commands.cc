// Relation files, the file driver and TTH tables: "ttr-info" shows what a
// relation file holds, "ttr-rows" its rows, "ttr-driver" what a driver finds
// in a folder, "tth-values" the values of a TTH table file, "ttr-index"
// builds an index file of a relation file.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/text_conversion.h"
#include "platform/text_codec.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/attr_name.h"
#include "query_core/base.h"
#include "storage/cursor_ttr2r.h"
#include "storage/driver_ttr.h"
#include "storage/relation_ttr2.h"
#include "storage/tth_table.h"

namespace ambrel_dev {
namespace {

// ttr-info FILE: the relation's diagnostic text, user name, record count and
// attributes. Codebooks are looked up beside the file.
int runTtrInfo(const Arguments& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: ttr-info FILE\n");
    return 2;
  }
  try {
    filedriver::FilePath path(platform::utf8ToUtf16(args[0]));
    tie_engine::driverTtr driver(path.directory(), false, true);
    tie_engine::relationTtr2 r(driver, nolt::toNarrow(path.fileName(true)), path);
    std::printf("%s", r.infoText().c_str());
    std::printf("user_name=%s\nrecords=%u\n", platform::utf16ToUtf8(r.userName()).c_str(), r.recordCount());
    for (const tie::attrInfo& a : r.attributes()) {
      std::printf("attribute %s type=%d length=%d implicit=%d user_flag=%d codec='%s' user_name='%s'\n", a.name.c_str(),
                  a.type(), a.type() == tie::_string || a.type() == tie::_wstring ? a.length() : 0, a.implicit ? 1 : 0,
                  a.declared ? 1 : 0, a.codec.c_str(), platform::utf16ToUtf8(a.userName).c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

// ttr-index FILE COLUMN OPTIONS: builds the index of one column beside the
// relation file, named after the relation and the column, with the storage
// engine's index options (e.g. "sorted=no,split=16,op=words").
int runTtrIndex(const Arguments& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: ttr-index FILE COLUMN OPTIONS\n");
    return 2;
  }
  try {
    filedriver::FilePath path(platform::utf8ToUtf16(args[0]));
    std::string table = nolt::toNarrow(path.fileName(true));
    tie_engine::driverTtr driver;
    tie_engine::relationTtr2 r(driver, table, path);
    r.createIndex(table + "_" + args[1], {args[1]}, args[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", args[0].c_str(), e.what());
    return 1;
  }
  return 0;
}

// ttr-driver FOLDER: the relations and index files a registering driver finds.
int runTtrDriver(const Arguments& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: ttr-driver FOLDER\n");
    return 2;
  }
  tie_engine::driverTtr driver(filedriver::FilePath(platform::utf8ToUtf16(args[0])).withSeparator(), true, true);
  tie::base base;
  base.registerDriver(driver);
  for (const std::string& name : driver.relationNames()) {
    std::printf("relation %s\n", name.c_str());
    for (const auto& [index, path] : driver.registeredIndexes(name)) {
      std::printf("  index %s %s\n", index.c_str(), platform::utf16ToUtf8(path).c_str());
    }
  }
  return 0;
}

// ttr-rows FILE [LIMIT]: one line per row, "row:" and the values separated
// by tabs.
int runTtrRows(const Arguments& args) {
  if (args.empty() || args.size() > 2) {
    std::fprintf(stderr, "usage: ttr-rows FILE [LIMIT]\n");
    return 2;
  }
  try {
    unsigned long limit = args.size() == 2 ? std::stoul(args[1]) : ~0ul;
    filedriver::FilePath path(platform::utf8ToUtf16(args[0]));
    tie_engine::driverTtr driver(path.directory(), false, true);
    tie_engine::relationTtr2 r(driver, nolt::toNarrow(path.fileName(true)), path);
    tie_engine::AttrNameList projection;
    for (const tie::attrInfo& a : r.attributes()) projection.emplace_back(r.name(), a.name);
    std::vector<tie::atom> values(projection.size());
    tie_engine::AtomList outputs;
    for (tie::atom& value : values) outputs.push_back(&value);
    std::vector<tie_engine::curInfo*> infos;
    tie_engine::AccessFlags read;
    read.read = true;
    r.createCursorInfo(infos, r.name(), read, {}, projection, {});
    std::unique_ptr<tie_engine::cursor> c = r.createCursor(*infos[0], outputs, {});
    unsigned long shown = 0;
    for (c->firstRecord({}); c->isValid() && shown < limit; c->nextRecord(), ++shown) {
      c->fetchColumns();
      std::string line = std::to_string(c->recordNumber()) + ":";
      for (const tie::atom& value : values) line += "\t" + platform::utf16ToUtf8(value.text());
      std::printf("%s\n", line.c_str());
    }
    r.releaseCursor(std::move(c));
    r.releaseCursorInfo(infos[0]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

// tth-values FILE INDEX...: for each index, "index: valueAt [valuesAt...]".
int runTthValues(const Arguments& args) {
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: tth-values FILE INDEX...\n");
    return 2;
  }
  try {
    TthTable table(platform::utf8ToUtf16(args[0]));
    for (std::size_t i = 1; i < args.size(); ++i) {
      std::uint32_t index = static_cast<std::uint32_t>(std::stoul(args[i]));
      std::string line = std::to_string(index) + ": " + std::to_string(table.valueAt(index)) + " [";
      for (std::uint32_t value : table.valuesAt(index)) line += " " + std::to_string(value);
      std::printf("%s ]\n", line.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

const Registration kTtrInfo("ttr-info", "ttr-info FILE   a relation file's header and columns", runTtrInfo);
const Registration kTtrRows("ttr-rows", "ttr-rows FILE [LIMIT]   the rows of a relation file", runTtrRows);
const Registration kTthValues("tth-values", "tth-values FILE INDEX...   values of a TTH table file", runTthValues);
const Registration kTtrIndex("ttr-index", "ttr-index FILE COLUMN OPTIONS   builds a column's index of a relation file",
                             runTtrIndex);
const Registration kTtrDriver("ttr-driver", "ttr-driver FOLDER   the relations and indexes a file driver finds", runTtrDriver);

}  // namespace
}  // namespace ambrel_dev
