// "userdir": where the program keeps the user's documents.
#include <cstdio>
#include <string>

#include "command.h"
#include "foundation/registry_settings.h"
#include "foundation/user_folders.h"
#include "platform/text_codec.h"

namespace ambrel_dev {
namespace {

// userdir FALLBACK: sets the program identifier as the application does at
// start-up, then prints the per-user folder (created), or FALLBACK.
int runUserDir(const Arguments& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: userdir FALLBACK\n");
    return 2;
  }
  RegistrySettings::instance().identifier = u"glenmoor_7";
  std::u16string folder = userAppDataFolder(platform::utf8ToUtf16(args[0]), true);
  std::printf("%s\n", platform::utf16ToUtf8(folder).c_str());
  return 0;
}

const Registration kUserDir("userdir", "userdir FALLBACK         print the per-user folder (created), or FALLBACK",
                            runUserDir);

}  // namespace
}  // namespace ambrel_dev
