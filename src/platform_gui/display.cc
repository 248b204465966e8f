#include "platform_gui/display.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform_gui/display_backend.h"
#include "platform_gui/file_chooser.h"
#include "platform_gui/fonts.h"
#include "platform_gui/message_dialog.h"
#include "platform_gui/test_driver.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"

namespace platform {

int g_signalPipe[2] = {-1, -1};

namespace {

DisplayBackend* g_backend = nullptr;
std::thread::id g_guiThread;
std::atomic<bool> g_displayLost{false};

void onSignal(int) {
  char c = 1;
  // Nothing more is safe in a handler; the loop posts the close.
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

void drain(int fd) {
  char buffer[64];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

bool makePipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0; }

// Headless only when asked for: without a display at all the window is
// tried anyway, so that the start fails as loudly as with a dead one
// instead of running unseen (and holding the single-instance lock). An
// unknown value is refused in one line and the window tried as well.
bool wantSdl() {
  const char* video = std::getenv("AMBREL_VIDEO");
  if (video == nullptr || *video == '\0' || std::strcmp(video, "sdl") == 0) return true;
  if (std::strcmp(video, "headless") == 0) return false;
  std::fprintf(stderr, "AMBREL_VIDEO=%s is refused: it takes \"sdl\" or \"headless\"; the window is opened.\n",
               video);
  std::fflush(stderr);
  return true;
}

}  // namespace

void noteDisplayLost() {
  g_displayLost = true;
  onSignal(0);
}

bool displayLost() { return g_displayLost; }

bool DisplayBackend::idle() { return driver_ != nullptr && driver_->step(); }

uint32_t DisplayBackend::limitWait(uint32_t timeoutMilliseconds) const {
  if (driver_ != nullptr) timeoutMilliseconds = std::min(timeoutMilliseconds, driver_->timeoutHint());
  return std::min(timeoutMilliseconds, millisecondsToRaiseDeadline());
}

void DisplayBackend::wait(uint32_t timeoutMilliseconds) { PollBackend::wait(limitWait(timeoutMilliseconds)); }

std::vector<int> DisplayBackend::descriptors() {
  std::vector<int> fds;
  if (g_signalPipe[0] >= 0) fds.push_back(g_signalPipe[0]);
  for (int fd : raiseDescriptors()) fds.push_back(fd);
  if (driver_ != nullptr) {
    for (int fd : driver_->descriptors()) fds.push_back(fd);
  }
  return fds;
}

void DisplayBackend::readable(int fd) {
  if (fd == g_signalPipe[0]) {
    drain(fd);
    postMessage(mainWindow(), kWmClose, 0, 0);
    return;
  }
  std::vector<int> raise = raiseDescriptors();
  if (std::find(raise.begin(), raise.end(), fd) != raise.end()) {
    serveRaiseDescriptor(fd);
  } else if (driver_ != nullptr) {
    driver_->readable(fd);
  }
}

int DisplayBackend::messageBox(const std::u16string& caption, const std::u16string& text,
                               unsigned style) {
  std::string line = "[" + utf16ToUtf8(caption) + "] " + utf16ToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return defaultBoxAnswer(style);
}

bool startDisplay() {
  if (g_backend != nullptr) return true;
  std::unique_ptr<DisplayBackend> backend =
      wantSdl() ? makeSdlBackend() : std::make_unique<DisplayBackend>();
  if (!backend->open()) return false;
  const char* clock = std::getenv("AMBREL_CLOCK");
  bool virtualClock = clock == nullptr || std::strcmp(clock, "real") != 0;
  backend->setDriver(TestDriver::start(virtualClock));
  if (makePipe(g_signalPipe)) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A hang-up closes the program as a termination does, unless the
    // program was started to ignore it (nohup).
    struct sigaction hangUp {};
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN) {
      sigaction(SIGHUP, &action, nullptr);
    }
  }
  guiDefaultFont();
  g_backend = backend.release();  // lives as long as the process
  g_guiThread = std::this_thread::get_id();
  setMessageBackend(g_backend);
  setMessageBoxHandler([](std::u16string_view caption, std::u16string_view text, unsigned style) {
    TestDriver* driver = g_backend->driver();
    std::optional<int> given = driver != nullptr ? driver->takeBoxAnswer() : std::nullopt;
    // The box is a dialog of the GUI thread's; elsewhere, and headless
    // unless the driver asked for it, it is a line on standard error.
    bool ownDialog = std::this_thread::get_id() == g_guiThread &&
                     (!g_backend->headless() || (driver != nullptr && driver->takeShowNext("box")));
    int answer = given      ? *given
                 : ownDialog ? showMessageDialog(caption, text, style)
                             : g_backend->messageBox(std::u16string(caption), std::u16string(text), style);
    if (TestDriver* driver = g_backend->driver()) {
      driver->noteBox(utf16ToUtf8(caption), utf16ToUtf8(text), answer);
    }
    return answer;
  });
  return true;
}

std::optional<std::string> getOpenFileName(WindowHandle owner, const std::vector<std::string>& folders,
                                           const std::string& filter) {
  if (g_backend != nullptr && g_backend->driver() != nullptr) {
    if (auto given = g_backend->driver()->takeOpenAnswer()) return *given;
    if (g_backend->driver()->takeShowNext("chooser")) return chooseFile(owner, folders, filter);
  }
  if (g_backend == nullptr || g_backend->headless()) return std::nullopt;
  return chooseFile(owner, folders, filter);
}

}  // namespace platform
