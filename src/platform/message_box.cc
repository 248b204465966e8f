/*
 * Passes a box to the installed handler or, without one, to a standard error fallback that answers
 * at once.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/text_codec.h"

namespace platform {
namespace {

struct Boxes {
  std::mutex mutex;
  MessageBoxHandler handler;
};

Boxes& boxes() {
  // Allocated once and never deleted, so a box shown while static objects are destroyed still
  // finds the mutex.
  static Boxes* b = new Boxes;
  return *b;
}

int headlessBox(std::u16string_view caption, std::u16string_view text, unsigned style) {
  std::string line = "[";
  line.append(utf16ToUtf8(caption)).append("] ").append(utf16ToUtf8(text));
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  // The low four bits of the style select the answer.
  switch (style & 0xF) {
    case kMbYesNo:
      return kIdNo;
    case kMbOkCancel:
      return kIdCancel;
    default:
      return kIdOk;
  }
}

}  // namespace

int messageBox(std::u16string_view caption, std::u16string_view text, unsigned style) {
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(boxes().mutex);
    // Copied so that the call runs with the mutex free: a handler may open another box or replace
    // itself without deadlock.
    handler = boxes().handler;
  }
  return handler ? handler(caption, text, style) : headlessBox(caption, text, style);
}

void setMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(boxes().mutex);
  boxes().handler = std::move(handler);
}

}  // namespace platform
