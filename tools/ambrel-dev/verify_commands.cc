// "verify": reads map files whole and reports, per file, "ok" or the error
// that stopped the read.
#include <cstdio>
#include <exception>

#include "command.h"
#include "platform/text_codec.h"
#include "verify/file_check.h"

namespace ambrel_dev {
namespace {

// verify PATH...: one line per file, "PATH: ok" or "PATH: <error>"; exit 1
// when any file fails.
int runVerify(const Arguments& args) {
  if (args.empty()) {
    std::fprintf(stderr, "usage: verify PATH...\n");
    return 2;
  }
  int failed = 0;
  for (const std::string& path : args) {
    try {
      filecheck::checkFile(platform::utf8ToUtf16(path));
      std::printf("%s: ok\n", path.c_str());
    } catch (const std::exception& e) {
      std::printf("%s: %s\n", path.c_str(), e.what());
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}

const Registration kVerify("verify", "verify PATH...   read map files whole: \"ok\" or the error per file", runVerify);

}  // namespace
}  // namespace ambrel_dev
