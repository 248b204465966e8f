// The message backend the display back ends share (internal to the GUI
// layer): it waits on a wake-up pipe, the signal pipe, the raise socket and
// the driver's sockets, and runs the driver when the loop is idle.
#ifndef AMBREL_PLATFORM_GUI_DISPLAY_BACKEND_H_
#define AMBREL_PLATFORM_GUI_DISPLAY_BACKEND_H_

#include <memory>
#include <optional>
#include <string>

#include "platform/window.h"

namespace platform {

class TestDriver;

class DisplayBackend : public MessageBackend {
 public:
  DisplayBackend();
  ~DisplayBackend() override;

  void wait(uint32_t timeoutMilliseconds) override;
  void wake() override;
  bool idle() override;

  void setDriver(TestDriver* driver) { driver_ = driver; }
  TestDriver* driver() const { return driver_; }

  // Back-end specifics: SDL shows frames and reads its events.
  virtual bool open() { return true; }
  virtual bool headless() const { return true; }
  virtual int messageBox(const std::u16string& caption, const std::u16string& text,
                         unsigned style);

 protected:
  // Waits at most `milliseconds` for the watched descriptors and handles
  // what they bring; true when something came.
  bool pollDescriptors(int milliseconds);
  // Called before each wait with nothing to do.
  virtual void beforeWait() {}

 private:
  int wakePipe_[2] = {-1, -1};
  TestDriver* driver_ = nullptr;
};

std::unique_ptr<DisplayBackend> makeSdlBackend();

// The write end of the pipe the signal handler writes to.
extern int g_signalPipe[2];

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_DISPLAY_BACKEND_H_
