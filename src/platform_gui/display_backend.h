// The message backend the display back ends share (internal to the GUI
// layer): it waits on a wake-up pipe, the signal pipe, the raise socket and
// its clients, and the driver's sockets, and runs the driver when the loop
// is idle.
#ifndef AMBREL_PLATFORM_GUI_DISPLAY_BACKEND_H_
#define AMBREL_PLATFORM_GUI_DISPLAY_BACKEND_H_

#include <memory>
#include <optional>
#include <string>

#include "platform/poll_backend.h"
#include "platform/window.h"

namespace platform {

class TestDriver;

class DisplayBackend : public PollBackend {
 public:
  void wait(uint32_t timeoutMilliseconds) override;
  bool idle() override;

  void setDriver(TestDriver* driver) { driver_ = driver; }
  TestDriver* driver() const { return driver_; }

  // Back-end specifics: SDL shows frames and reads its events.
  virtual bool open() { return true; }
  virtual bool headless() const { return true; }
  // A box as a line "[caption] text" on standard error, answered with the
  // style's default: headless, and off the GUI thread.
  int messageBox(const std::u16string& caption, const std::u16string& text, unsigned style);

 protected:
  // The wait's time-out cut to when the driver wants to run and when a
  // silent raise client is due to be dropped.
  uint32_t limitWait(uint32_t timeoutMilliseconds) const;
  std::vector<int> descriptors() override;
  void readable(int fd) override;

 private:
  TestDriver* driver_ = nullptr;
};

std::unique_ptr<DisplayBackend> makeSdlBackend();

// The write end of the pipe the signal handler writes to.
extern int g_signalPipe[2];

// Notes that the back end lost its display and has the main window closed
// as on SIGTERM. Safe inside a library's failing call.
void noteDisplayLost();

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_DISPLAY_BACKEND_H_
