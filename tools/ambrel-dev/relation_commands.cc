// Relation files and the file driver: "ttr-info" shows what a relation file
// holds, "ttr-driver" what a driver finds in a folder.
#include <cstdio>
#include <exception>
#include <string>

#include "command.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/text_conversion.h"
#include "platform/text_codec.h"
#include "query/core/attr_info.h"
#include "query/core/base.h"
#include "storage/driver_ttr.h"
#include "storage/relation_ttr2.h"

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
      std::printf("attribute %s type=%d length=%d implicit=%d user_flag=%d codec='%s' user_name='%s'\n",
                  a.name.c_str(), a.type(),
                  a.type() == tie::_string || a.type() == tie::_wstring ? a.length() : 0, a.implicit ? 1 : 0,
                  a.declared ? 1 : 0, a.codec.c_str(), platform::utf16ToUtf8(a.userName).c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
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

const Registration kTtrInfo("ttr-info", "ttr-info FILE", runTtrInfo);
const Registration kTtrDriver("ttr-driver", "ttr-driver FOLDER", runTtrDriver);

}  // namespace
}  // namespace ambrel_dev
