#include "app/HardwareKeys.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <thread>

#include "foundation/logger.h"
#include "platform/file_io.h"

namespace korvane {
namespace {

constexpr int kEvents = 7;
constexpr uintptr_t kVkReturn = 0x0D;
constexpr uintptr_t kVkUp = 0x26;
constexpr uintptr_t kVkDown = 0x28;
// The key each event stands for; 0: none.
constexpr std::array<uintptr_t, kEvents> kKeys = {kVkDown, 0, 0, kVkUp, 0, 0, kVkReturn};

platform::WindowHandle g_mainWindow = platform::kNoWindow;

bool isOwnFifo(const struct stat& status) { return S_ISFIFO(status.st_mode) && status.st_uid == geteuid(); }

// Opens the event's FIFO, making it when missing; -1 (after a WRN line) when
// the name is taken by something that is not this user's FIFO. Opened for
// reading and writing: the write end held here keeps poll from reporting a
// hang-up each time a writer closes.
int openEvent(const std::string& path) {
  if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) {
    logWarning(Logger::instance(), false, u"Hardware key event '%hs' cannot be made.", path.c_str());
    return -1;
  }
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || !isOwnFifo(status)) {
    logWarning(Logger::instance(), false, u"Hardware key event '%hs' is not a FIFO of this user; left alone.",
               path.c_str());
    return -1;
  }
  int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  // What was opened is checked again: the name may have changed hands since.
  if (fd >= 0 && (fstat(fd, &status) != 0 || !isOwnFifo(status))) {
    close(fd);
    fd = -1;
  }
  if (fd < 0) {
    logWarning(Logger::instance(), false, u"Hardware key event '%hs' cannot be opened.", path.c_str());
  }
  return fd;
}

// Empties the FIFO: everything written since the last wake counts once.
void drain(int fd) {
  char buffer[256];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

void hardwareKeyLoop(std::array<int, kEvents> fds) {
  std::array<pollfd, kEvents> waits{};
  for (int i = 0; i < kEvents; ++i) waits[i] = pollfd{fds[i], POLLIN, 0};  // -1 is skipped by poll
  for (;;) {
    if (poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < kEvents; ++i) {
      if ((waits[i].revents & POLLIN) == 0) continue;
      drain(waits[i].fd);
      if (kKeys[i] != 0) platform::postMessage(g_mainWindow, platform::kWmKeyUp, kKeys[i], 0);
    }
  }
}

}  // namespace

void startHardwareKeyThread(platform::WindowHandle mainWindow) {
  g_mainWindow = mainWindow;
  std::array<int, kEvents> fds{};
  std::string folder = platform::runtimeFolder();
  // No safe folder for the events: no hardware keys.
  if (folder.empty()) return;
  for (int i = 0; i < kEvents; ++i) fds[i] = openEvent(folder + "KBD_FUNC_APP" + std::to_string(i + 1));
  std::thread(hardwareKeyLoop, fds).detach();
}

}  // namespace korvane
