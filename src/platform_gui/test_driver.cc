/*
 * Drives the GUI from outside: text commands, taken from a script file or from clients of a Unix
 * socket, become injected input, waits, screenshots and JSON dumps of the window tree. start
 * builds the driver from the environment; after that readable collects socket input and step picks
 * one line, has run carry it out and passes the result to answer. Script lines go before socket
 * lines. A wait spans several steps and holds back its answer until the time is up. Outside code
 * can add commands and dump sections through tables under a mutex; the driver's own members have
 * no lock.
 */
#include "platform_gui/test_driver.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "platform/clock.h"
#include "platform/dc.h"
#include "platform_gui/dialogs.h"
#include "platform_gui/display.h"
#include "platform/input.h"
#include "platform/instance_lock.h"
#include "platform/system_time.h"
#include "platform/text_codec.h"
#include "png/png_writer.h"

namespace platform {

namespace {

// Longest command line a client may send, newline not counted; readable drops a client that
// exceeds it. Script lines are not measured.
constexpr size_t kMaxLine = 4096;

struct Extensions {
  std::mutex mutex;
  std::map<std::string, DriverCommand> commands;
  std::map<std::string, DumpSection> sections;
};

// Built on first use, so code that runs before main can already register, and never destroyed, so
// a look-up during process exit still finds it.
Extensions& extensions() {
  static Extensions* e = new Extensions;
  return *e;
}

// Start time of the virtual clock, read as local time. Text that does not yield six numbers, or a
// time mktime rejects, is reported and the current time is used instead.
time_t clockStart() {
  const char* text = std::getenv("AMBREL_CLOCK_START");
  if (text != nullptr) {
    std::tm tm{};
    if (std::sscanf(text, "%d-%d-%dT%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec) == 6) {
      // tm counts years from 1900 and months from 0, so 2024-03 is stored as 124 and 2. The -1
      // below lets mktime work out whether daylight saving applies on that date.
      tm.tm_year -= 1900;
      tm.tm_mon -= 1;
      tm.tm_isdst = -1;
      time_t t = std::mktime(&tm);
      if (t != static_cast<time_t>(-1)) return t;
    }
    std::fprintf(stderr, "AMBREL_CLOCK_START: expected YYYY-MM-DDTHH:MM:SS\n");
  }
  return std::time(nullptr);
}

// Takes the whole text or nothing: "12" and "0x0C" both give 12, while "12px" and the empty text
// fail, because the conversion must stop exactly at the end.
bool parseInt(std::string_view text, long& value) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Splits at runs of spaces, so no word is empty. The words are views into `text`, which must
// outlive them.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    at = end;
  }
  return out;
}

// Numbers are tried first, so "13" and "0x0D" both mean code 13, and a number outside 1 to 255
// fails without being looked up as a name. Names and letters ignore case: "a" becomes 'A', which
// is 65.
bool parseKey(std::string_view text, uint32_t& vk) {
  static const std::map<std::string_view, uint32_t> kNames = {
      {"RETURN", kVkReturn}, {"ENTER", kVkReturn}, {"BACK", kVkBack},     {"BACKSPACE", kVkBack},
      {"TAB", kVkTab},       {"ESCAPE", kVkEscape}, {"SPACE", kVkSpace},  {"LEFT", kVkLeft},
      {"RIGHT", kVkRight},   {"UP", kVkUp},         {"DOWN", kVkDown},    {"HOME", kVkHome},
      {"END", kVkEnd},       {"DELETE", kVkDelete}};
  long number;
  if (parseInt(text, number)) {
    if (number <= 0 || number > 0xFF) return false;
    vk = static_cast<uint32_t>(number);
    return true;
  }
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.size() == 1 && std::isalnum(static_cast<unsigned char>(upper[0]))) {
    vk = static_cast<uint32_t>(upper[0]);
    return true;
  }
  auto found = kNames.find(upper);
  if (found == kNames.end()) return false;
  vk = found->second;
  return true;
}

std::string handleText(WindowHandle w) { return std::to_string(static_cast<uint64_t>(w)); }

// Writes one window as a JSON object and calls itself for the children, so the nesting of the
// output is that of the windows. The caller looks up `focus` once and it is handed down, so the
// whole tree is compared with the same handle.
void dumpWindow(std::ostringstream& out, WindowHandle w, WindowHandle focus) {
  Rect r = windowRect(w);
  std::string text = utf16ToUtf8(windowText(w));
  // The content of a password field stays out of the dump; the stars still show how many
  // characters were typed.
  if (isPasswordEdit(w)) text.assign(characterCount(windowText(w)), '*');
  out << "{\"handle\":" << handleText(w) << ",\"class\":" << jsonString(utf16ToUtf8(windowClassName(w)))
      << ",\"id\":" << dialogControlId(w) << ",\"text\":" << jsonString(text) << ",\"rect\":["
      << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << "],\"visible\":"
      << (isWindowVisible(w) ? "true" : "false")
      << ",\"enabled\":" << (isWindowEnabled(w) ? "true" : "false")
      << ",\"focused\":" << (w == focus ? "true" : "false");
  int start, end;
  // The key is present just for windows that report a selection; for others `start` and `end` are
  // not read.
  if (editSelection(w, start, end)) out << ",\"selection\":[" << start << ',' << end << ']';
  out << ",\"children\":[";
  bool first = true;
  for (WindowHandle child : childWindows(w)) {
    if (!first) out << ',';
    first = false;
    dumpWindow(out, child, focus);
  }
  out << "]}";
}

}  // namespace

// Quotes and escapes text for JSON. Bytes from 0x20 up, other than the quote and the backslash,
// pass unchanged, so UTF-8 input stays UTF-8.
std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Where char is signed, the bytes of a multi-byte UTF-8 character are negative; without
        // the cast they would count as control characters and be escaped.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out.push_back(c);
        }
    }
  }
  return out + "\"";
}

// A second registration under the same name replaces the first. run tries its built-in commands
// before this table, so an extension cannot take over one of their names.
void registerDriverCommand(const std::string& name, DriverCommand command) {
  std::lock_guard<std::mutex> lock(extensions().mutex);
  extensions().commands[name] = std::move(command);
}

void registerDumpSection(const std::string& name, DumpSection section) {
  std::lock_guard<std::mutex> lock(extensions().mutex);
  extensions().sections[name] = std::move(section);
}

// A script that cannot be read or a socket that cannot be opened is reported, but the driver is
// still returned and works with whatever did open.
TestDriver* TestDriver::start(bool virtualClock) {
  const char* script = std::getenv("AMBREL_TEST_SCRIPT");
  const char* socketPath = std::getenv("AMBREL_TEST_SOCKET");
  bool haveScript = script != nullptr && *script != '\0';
  bool haveSocket = socketPath != nullptr && *socketPath != '\0';
  if (!haveScript && !haveSocket) return nullptr;
  auto* driver = new TestDriver;  // lives as long as the process
  if (haveScript) {
    std::ifstream in(script);
    if (!in) std::fprintf(stderr, "AMBREL_TEST_SCRIPT: cannot read %s\n", script);
    std::string line;
    while (std::getline(in, line)) {
      // Scripts with CR LF line ends work too: the CR is removed before the test for empty lines,
      // so a blank line in such a file is skipped as well.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] != '#') driver->script_.push_back(line);
    }
  }
  if (haveSocket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Bound and listening under a name of its own first, the socket appears
    // at its path only once a client can connect: a client that waits for
    // the path is never refused.
    const std::string bound = std::string(socketPath) + ".new";
    // The strict comparison leaves room for the terminating zero that strcpy writes into sun_path.
    bool ok = fd >= 0 && bound.size() < sizeof address.sun_path;
    if (ok) {
      std::strcpy(address.sun_path, bound.c_str());
      ::unlink(bound.c_str());
      ::unlink(socketPath);
      // bind creates the socket file with the mode the umask allows, so the mask keeps other users
      // out even in the moment before chmod. The umask belongs to the whole process and is put
      // back afterwards, on failure too.
      mode_t old = ::umask(0077);
      ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
           ::chmod(bound.c_str(), 0600) == 0 && ::listen(fd, 4) == 0 &&
           ::rename(bound.c_str(), socketPath) == 0;
      ::umask(old);
    }
    if (ok) {
      driver->listener_ = fd;
    } else {
      std::fprintf(stderr, "AMBREL_TEST_SOCKET: cannot listen on %s\n", socketPath);
      if (fd >= 0) ::close(fd);
    }
  }
  recordSystemTimeRequests();
  // Without a virtual clock `clock_` stays null, which is how step and timeoutHint know that waits
  // pass in real time.
  if (virtualClock) {
    driver->clock_ = new VirtualClock(clockStart());
    setClockSource(driver->clock_);
  }
  return driver;
}

// readable can add and remove clients, so the list has to be fetched again after each call to it.
std::vector<int> TestDriver::descriptors() const {
  std::vector<int> fds;
  if (listener_ >= 0) fds.push_back(listener_);
  for (const Client& c : clients_) fds.push_back(c.fd);
  return fds;
}

// For the listener this accepts connections; for a client it does a single read of up to 1024
// bytes into that client's buffer. Commands are not run here: step takes the finished lines out
// later.
void TestDriver::readable(int fd) {
  if (fd == listener_) {
    // Takes every pending connection; the listener does not block, so accept4 fails once none is
    // left and ends the loop.
    for (;;) {
      int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client < 0) return;
      // The kernel reports which user opened the connection. A peer running under another user id
      // is closed and the loop goes on to the next.
      ucred peer;
      socklen_t size = sizeof peer;
      if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
          peer.uid != ::getuid()) {
        ::close(client);
        continue;
      }
      clients_.push_back(Client{client, {}});
    }
  }
  for (auto it = clients_.begin(); it != clients_.end(); ++it) {
    if (it->fd != fd) continue;
    char buffer[1024];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      it->buffer.append(buffer, static_cast<size_t>(n));
      size_t newline = it->buffer.find('\n');
      // Measures the first unfinished or waiting line, not the whole buffer, so many short
      // commands sent at once are accepted even if together they exceed the limit. A line over it
      // falls through to the closing code below.
      if ((newline == std::string::npos ? it->buffer.size() : newline) <= kMaxLine) return;
      const char kTooLong[] = "err line too long\n";
      [[maybe_unused]] ssize_t w = ::send(fd, kTooLong, sizeof kTooLong - 1, MSG_NOSIGNAL);
    }
    if (n < 0 && errno == EAGAIN) return;
    // The number of a closed descriptor can be given to the next client; a pending answer left
    // pointing at it would reach the wrong one.
    if (answerTo_ == fd) answerTo_ = -1;
    ::close(fd);
    // erase invalidates the loop's iterator, so the function must return right after it.
    clients_.erase(it);
    return;
  }
}

// With a virtual clock there is nothing to sleep for, since step moves the time itself.
uint32_t TestDriver::timeoutHint() const {
  if (!waiting_ || clock_ != nullptr) return MessageBackend::kWaitForever;
  uint32_t now = tickCount();
  // The signed difference survives the wrap of the 32-bit tick count: with `waitUntil_` 5 and
  // `now` 0xFFFFFFFB, 10 ms remain. A time already past gives 0.
  return static_cast<int32_t>(waitUntil_ - now) > 0 ? waitUntil_ - now : 0;
}

// Ends the current command. A socket client gets one line, "ok" or "err" with the reason; with no
// client to answer, success is silent and errors go to standard error.
void TestDriver::answer(const std::string& text) {
  if (answerTo_ < 0) {
    if (!text.empty()) std::fprintf(stderr, "test driver: %s\n", text.c_str());
    return;
  }
  std::string line = text.empty() ? "ok\n" : "err " + text + "\n";
  // MSG_NOSIGNAL keeps a client that has hung up from ending the process with SIGPIPE.
  [[maybe_unused]] ssize_t n = ::send(answerTo_, line.data(), line.size(), MSG_NOSIGNAL);
  answerTo_ = -1;
}

// False means there is nothing to do until a descriptor is readable or a real-time wait runs out.
bool TestDriver::step() {
  if (waiting_) {
    uint32_t now = tickCount();
    int32_t left = static_cast<int32_t>(waitUntil_ - now);
    if (left > 0) {
      if (clock_ == nullptr) return false;  // the backend's wait ends it
      // Steps to the next due timer (or the end) and lets the loop run.
      uint32_t toTimer = millisecondsToNextTimer();
      // Stops at whichever comes first. With 500 ms left and a timer due in 200, the clock moves
      // 200 and the loop gets to run that timer; the next step sees 300 left.
      clock_->advance(std::min<uint32_t>(static_cast<uint32_t>(left), toTimer));
      return true;
    }
    waiting_ = false;
    // The answer held back when the wait began goes out now, and the same call continues with the
    // next command.
    answer("");
  }
  std::string line;
  // Socket commands stay in their buffers until the script is used up. Among clients, the first in
  // the list with a complete line is served.
  if (!script_.empty()) {
    line = std::move(script_.front());
    script_.pop_front();
  } else {
    for (Client& c : clients_) {
      size_t newline = c.buffer.find('\n');
      if (newline == std::string::npos) continue;
      line = c.buffer.substr(0, newline);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      c.buffer.erase(0, newline + 1);
      answerTo_ = c.fd;
      break;
    }
    // `answerTo_` is set just when a line was found, so it also tells an empty line, which is
    // answered, from no line at all.
    if (answerTo_ < 0) return false;
  }
  std::string error = run(line);
  // After a wait command `answerTo_` is kept, and the branch at the top of step answers once the
  // time is up.
  if (!waiting_) answer(error);
  return true;
}

// The words are views into `line`. Commands whose argument may contain spaces go back to `line`
// itself instead of using the split words.
std::string TestDriver::run(const std::string& line) {
  std::vector<std::string_view> w = words(line);
  if (w.empty()) return "";
  std::string_view command = w[0];
  auto point = [&](long& x, long& y) {
    return w.size() == 3 && parseInt(w[1], x) && parseInt(w[2], y);
  };
  long x, y;
  if (command == "down" || command == "move" || command == "up" || command == "tap" ||
      command == "dbl") {
    if (!point(x, y)) return "expected " + std::string(command) + " X Y";
    int px = static_cast<int>(x), py = static_cast<int>(y);
    if (command == "down") injectMouse(MouseAction::kLeftDown, px, py);
    if (command == "move") injectMouse(MouseAction::kMove, px, py);
    if (command == "up") injectMouse(MouseAction::kLeftUp, px, py);
    // A tap is one press and release, dbl two in a row at the same point; down, move and up give 0
    // and skip the loop.
    int clicks = command == "tap" ? 1 : command == "dbl" ? 2 : 0;
    for (int i = 0; i < clicks; ++i) {
      injectMouse(MouseAction::kLeftDown, px, py);
      injectMouse(MouseAction::kLeftUp, px, py);
    }
    return "";
  }
  if (command == "key" || command == "keydown" || command == "keyup") {
    uint32_t vk;
    if (w.size() != 2 || !parseKey(w[1], vk)) return "expected " + std::string(command) + " VK";
    // Plain "key" passes both tests and so sends the press and then the release.
    if (command != "keyup") injectKey(vk, true);
    if (command != "keydown") injectKey(vk, false);
    return "";
  }
  if (command == "char") {
    // Exactly one space is dropped after the command, so further spaces are typed as well. A
    // character outside the basic plane is injected as two UTF-16 units.
    size_t at = line.find("char") + 4;
    if (at < line.size() && line[at] == ' ') ++at;
    for (char16_t unit : utf8ToUtf16(line.substr(at))) injectChar(unit);
    return "";
  }
  if (command == "wait") {
    long ms;
    // The upper bound keeps the signed tick differences in step and timeoutHint positive for a
    // wait that has just begun.
    if (w.size() != 2 || !parseInt(w[1], ms) || ms < 0 || ms > 0x7FFFFFFF) return "expected wait MS";
    waiting_ = true;
    waitUntil_ = tickCount() + static_cast<uint32_t>(ms);
    return "";
  }
  // Does nothing itself; its answer tells a client that the loop has come round to this command.
  if (command == "idle") return "";
  if (command == "snap") {
    if (w.size() != 2) return "expected snap FILE.png";
    int width = systemMetric(kCxScreen), height = systemMetric(kCyScreen);
    std::vector<uint32_t> frame(static_cast<size_t>(width) * height);
    compose(frame.data(), width, height, width);
    return png::writePngFile(std::string(w[1]), width, height, frame.data())
               ? ""
               : "cannot write " + std::string(w[1]);
  }
  if (command == "dump") {
    if (w.size() != 2) return "expected dump FILE.json";
    return dump(std::string(w[1]));
  }
  if (command == "answer-open") {
    if (w.size() < 2) return "expected answer-open PATH|cancel";
    // 12 is the length of "answer-open" plus one space. The rest of the line is taken whole, so a
    // path may contain spaces; the word count above ensures there is a rest.
    std::string rest = line.substr(line.find("answer-open") + 12);
    if (rest == "cancel") {
      openAnswers_.push_back(std::nullopt);
    } else {
      openAnswers_.push_back(rest);
    }
    return "";
  }
  if (command == "show-next") {
    if (w.size() == 2 && w[1] == "chooser") {
      showNextChooser_ = true;
    } else if (w.size() == 2 && w[1] == "box") {
      showNextBox_ = true;
    } else {
      return "expected show-next chooser|box";
    }
    return "";
  }
  if (command == "answer-box") {
    static const std::map<std::string_view, int> kAnswers = {
        {"ok", 1}, {"cancel", 2}, {"yes", 6}, {"no", 7}};
    auto found = w.size() == 2 ? kAnswers.find(w[1]) : kAnswers.end();
    if (found == kAnswers.end()) return "expected answer-box yes|no|ok|cancel";
    boxAnswers_.push_back(found->second);
    return "";
  }
  if (command == "quit") {
    // Posts a close message to the main window instead of ending the process, so the window
    // handles it like any other message.
    postMessage(mainWindow(), kWmClose, 0, 0);
    return "";
  }
  // The function is copied under the lock and called after its release, so an extension may itself
  // register commands without locking the mutex twice.
  DriverCommand extension;
  {
    std::lock_guard<std::mutex> lock(extensions().mutex);
    auto found = extensions().commands.find(std::string(command));
    if (found != extensions().commands.end()) extension = found->second;
  }
  if (!extension) return "unknown command " + std::string(command);
  // Passes on everything after one separating character. Without arguments `at + 1` would lie
  // beyond the end, so the bound turns it into an empty view.
  size_t at = line.find(command) + command.size();
  return extension(std::string_view(line).substr(std::min(at + 1, line.size())));
}

// Builds the whole document in memory and opens the file last, so the sections have run before an
// existing file is truncated.
std::string TestDriver::dump(const std::string& path) {
  WindowHandle focus = getFocus();
  std::ostringstream out;
  out << "{\"windows\":[";
  bool first = true;
  for (WindowHandle top : childWindows(kNoWindow)) {
    if (!first) out << ',';
    first = false;
    dumpWindow(out, top, focus);
  }
  out << "],\"focus\":" << handleText(focus) << ",\"capture\":" << handleText(getCapture())
      << ",\"active\":" << handleText(getActiveWindow()) << ",\"main\":" << handleText(mainWindow())
      << ",\"screen\":[" << systemMetric(kCxScreen) << ',' << systemMetric(kCyScreen) << ']'
      << ",\"cursor\":" << (currentCursor() == Cursor::kWait ? "\"wait\"" : "\"arrow\"")
      << ",\"beeps\":" << beepCount() << ",\"raises\":" << raiseCount() << ",\"hotKeys\":[";
  first = true;
  for (const HotKey& k : hotKeys()) {
    if (!first) out << ',';
    first = false;
    out << "{\"window\":" << handleText(k.window) << ",\"id\":" << k.id << ",\"vk\":" << k.virtualKey
        << '}';
  }
  out << "],\"modalDepth\":" << modalDepth() << ",\"boxes\":[";
  first = true;
  for (const std::string& box : boxes_) {
    if (!first) out << ',';
    first = false;
    out << box;
  }
  out << ']';
  {
    // The sections run while the mutex is held, so a section must not register commands or
    // sections. Its result is inserted as it is and must be a complete JSON value.
    std::lock_guard<std::mutex> lock(extensions().mutex);
    for (const auto& [name, section] : extensions().sections) {
      out << ',' << jsonString(name) << ':' << section();
    }
  }
  out << "}\n";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << out.str();
  return file.good() ? "" : "cannot write " + path;
}

std::optional<int> TestDriver::takeBoxAnswer() {
  if (boxAnswers_.empty()) return std::nullopt;
  int a = boxAnswers_.front();
  boxAnswers_.pop_front();
  return a;
}

// Two levels of optional: an empty outer value means no answer was queued, an empty inner one that
// the queued answer is "cancel".
std::optional<std::optional<std::string>> TestDriver::takeOpenAnswer() {
  if (openAnswers_.empty()) return std::nullopt;
  std::optional<std::string> a = std::move(openAnswers_.front());
  openAnswers_.pop_front();
  return a;
}

// Reading the flag clears it, so one show-next affects one dialog. Any kind other than "box" is
// treated as the chooser.
bool TestDriver::takeShowNext(std::string_view kind) {
  bool& flag = kind == "box" ? showNextBox_ : showNextChooser_;
  return std::exchange(flag, false);
}

// Stored as finished JSON, which dump copies unescaped. Entries are not removed, so each dump
// lists all boxes noted so far.
void TestDriver::noteBox(const std::string& caption, const std::string& text, int answer) {
  boxes_.push_back("{\"caption\":" + jsonString(caption) + ",\"text\":" + jsonString(text) +
                   ",\"answer\":" + std::to_string(answer) + "}");
}

}  // namespace platform
