// The test driver (internal to the GUI layer; described in display.h).
#ifndef AMBREL_PLATFORM_GUI_TEST_DRIVER_H_
#define AMBREL_PLATFORM_GUI_TEST_DRIVER_H_

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class VirtualClock;

class TestDriver {
 public:
  // Reads AMBREL_TEST_SCRIPT and opens AMBREL_TEST_SOCKET; null when neither
  // is set. Errors go to standard error.
  static TestDriver* start(bool virtualClock);

  // Runs the next command when one is ready (the loop is idle); true when
  // it may have queued something.
  bool step();
  // Descriptors to wait on, and what to do when one is readable.
  std::vector<int> descriptors() const;
  void readable(int fd);
  // How long the loop may wait before the driver wants to run (a wait in
  // real time); 0xFFFFFFFF: no limit.
  uint32_t timeoutHint() const;

  // Answers queued by answer-box and answer-open.
  std::optional<int> takeBoxAnswer();
  std::optional<std::optional<std::string>> takeOpenAnswer();
  // True once after show-next `kind` ("chooser" or "box"): the next one is
  // the platform's own dialog, even headless.
  bool takeShowNext(std::string_view kind);
  void noteBox(const std::string& caption, const std::string& text, int answer);

 private:
  struct Client {
    int fd;
    std::string buffer;
  };
  // Runs one command; "" when done, else the error.
  std::string run(const std::string& line);
  std::string dump(const std::string& path);
  void answer(const std::string& text);

  std::deque<std::string> script_;
  int listener_ = -1;
  std::vector<Client> clients_;
  int answerTo_ = -1;  // the client whose command runs
  VirtualClock* clock_ = nullptr;
  bool waiting_ = false;
  uint32_t waitUntil_ = 0;
  std::deque<int> boxAnswers_;
  std::deque<std::optional<std::string>> openAnswers_;
  bool showNextChooser_ = false;
  bool showNextBox_ = false;
  std::vector<std::string> boxes_;  // JSON objects
};

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_TEST_DRIVER_H_
