/*
 * Hands each text to the process-wide sink if one is set, else to standard error when the
 * environment allows it, one call at a time under a mutex.
 */
#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/text_codec.h"

namespace platform {
namespace {

struct Channel {
  std::mutex mutex;
  DebugOutputSink sink;
};

Channel& channel() {
  // Never deleted, so output during static destruction still finds it.
  static Channel* c = new Channel;
  return *c;
}

bool enabledByEnvironment() {
  const char* value = std::getenv("AMBREL_DEBUG_OUTPUT");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

void debugOutput(std::u16string_view text) {
  Channel& c = channel();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.sink) {
    // Runs with the mutex held, so a sink must not call back into this channel.
    c.sink(text);
    return;
  }
  if (!enabledByEnvironment()) return;
  std::string utf8 = utf16ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

void setDebugOutputSink(DebugOutputSink sink) {
  Channel& c = channel();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.sink = std::move(sink);
}

}  // namespace platform
