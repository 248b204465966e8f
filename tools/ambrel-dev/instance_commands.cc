// "instance": takes the single-instance lock of the application as the
// program does at start, so scripts can check it from outside.
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "command.h"
#include "foundation/synchronization/application_mutex.h"
#include "platform/clock.h"

namespace ambrel_dev {
namespace {

constexpr uint32_t kHoldUntilEndOfInput = 0xFFFFFFFF;

// Reads the optional "--hold MS" or "--hold-until-eof"; false when the words
// are not that.
bool parseHold(const Arguments& args, uint32_t& hold) {
  hold = 0;
  if (args.empty()) return true;
  if (args.size() == 1 && args[0] == "--hold-until-eof") {
    hold = kHoldUntilEndOfInput;
    return true;
  }
  if (args.size() != 2 || args[0] != "--hold" || args[1].empty()) return false;
  char* end = nullptr;
  unsigned long long value = std::strtoull(args[1].c_str(), &end, 10);
  if (*end != '\0' || args[1][0] == '-' || value >= kHoldUntilEndOfInput) return false;
  hold = static_cast<uint32_t>(value);
  return true;
}

// instance [--hold MS | --hold-until-eof]: prints "another=1" when another
// process holds the lock, else "another=0"; then keeps the lock MS ms, or
// until its standard input ends.
int runInstance(const Arguments& args) {
  uint32_t hold;
  if (!parseHold(args, hold)) {
    std::fprintf(stderr, "usage: instance [--hold MS | --hold-until-eof]\n");
    return 2;
  }
  synchronization::ApplicationMutex mutex("Ambrel");
  bool another = mutex.anotherInstance(true, u"KorvaneMainWndCls", u"Ambrel");
  std::printf("another=%d\n", another ? 1 : 0);
  std::fflush(stdout);
  if (hold == kHoldUntilEndOfInput) {
    while (std::getchar() != EOF) {
    }
  } else if (hold > 0) {
    platform::sleepMilliseconds(hold);
  }
  return 0;
}

const Registration kInstance("instance", "instance [--hold MS | --hold-until-eof]   take the single-instance lock",
                             runInstance);

}  // namespace
}  // namespace ambrel_dev
