#include "platform/instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/file_io.h"
#include "platform/system_folders.h"
#include "platform/text_codec.h"
#include "platform/window.h"

namespace platform {
namespace {

constexpr size_t kMaxLine = 4096;
// Real time, whatever clock the program runs on: a client is a process.
using Steady = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kClientSilence{1000};

std::atomic<int> g_listener{-1};
std::atomic<int> g_raises{0};

// A client of the raise socket whose request line is not whole yet. Used on
// the GUI thread only.
struct RaiseClient {
  int fd;
  std::string line;
  Steady::time_point deadline;
};
std::vector<RaiseClient> g_clients;

// "<name>.sock" beside the lock file `lockPath`.
std::string socketBeside(const std::string& lockPath) {
  std::string path = lockPath;
  path.resize(path.size() - 5);  // ".lock"
  return path + ".sock";
}

// The lock file in the user's application-data folder, for when the
// runtime folder is refused or takes no file: that folder is the user's
// own as well, and every instance of the user finds it.
std::string fallbackPathFor(std::string_view name) {
  std::optional<std::string> folder = applicationDataFolder();
  if (!folder) return std::string();
  return *folder + "/" + std::string(name) + ".lock";
}

// Opens (creating) the lock file at `path`; -1 when it cannot be.
int openLockFile(const std::string& path) {
  if (path.empty()) return -1;
  // The folder may be shared with other users (/tmp): never follow a link
  // planted there, and keep the file private. Close-on-exec keeps programs
  // we start from inheriting the lock.
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Reads one line (without its line feed) within `timeoutMs`; false on a
// time-out, an error, or a line longer than kMaxLine.
bool readLine(int fd, std::string& line, int timeoutMs) {
  line.clear();
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char c;
    ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) return false;
    if (c == '\n') return true;
    if (line.size() >= kMaxLine) return false;
    line.push_back(c);
  }
}

bool samePeerUser(int fd) {
  ucred peer;
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// "raise CLASS\tTITLE" (UTF-8): restores and activates that top-level.
bool serveLine(const std::string& line) {
  if (line.rfind("raise ", 0) != 0) return false;
  size_t tab = line.find('\t', 6);
  if (tab == std::string::npos) return false;
  std::u16string className = utf8ToUtf16(line.substr(6, tab - 6));
  std::u16string title = utf8ToUtf16(line.substr(tab + 1));
  WindowHandle window = findWindow(className, title);
  if (window == kNoWindow) return false;
  showWindow(window, kSwRestore);
  setActiveWindow(window);
  ++g_raises;
  return true;
}

}  // namespace

std::string InstanceLock::pathFor(std::string_view name) {
  std::string path = runtimeFolder();
  if (path.empty()) return path;
  path.append(name);
  path.append(".lock");
  return path;
}

InstanceLock::InstanceLock(std::string_view name) {
  std::string path = pathFor(name);
  int fd = openLockFile(path);
  if (fd < 0) {
    path = fallbackPathFor(name);
    // The folder is made for the lock when the user has none yet.
    if (!path.empty()) ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0700);
    fd = openLockFile(path);
  }
  // Without any lock file the program runs without the lock.
  if (fd < 0) return;
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    heldElsewhere_ = (errno == EWOULDBLOCK);
    ::close(fd);
    return;
  }
  fd_ = fd;
  // Holding the lock makes the socket ours: a file left by an ended holder
  // goes. The socket is made private before anyone can connect.
  socketPath_ = socketBeside(path);
  sockaddr_un address;
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0 || !fillAddress(socketPath_, address)) {
    if (listener >= 0) ::close(listener);
    return;
  }
  ::unlink(socketPath_.c_str());
  mode_t old = ::umask(0077);
  bool bound = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::umask(old);
  if (!bound || ::chmod(socketPath_.c_str(), 0600) != 0 || ::listen(listener, 4) != 0) {
    ::close(listener);
    return;
  }
  listener_ = listener;
  g_listener.store(listener);
}

InstanceLock::~InstanceLock() {
  if (listener_ >= 0) {
    for (const RaiseClient& client : g_clients) ::close(client.fd);
    g_clients.clear();
    int expected = listener_;
    g_listener.compare_exchange_strong(expected, -1);
    ::close(listener_);
    ::unlink(socketPath_.c_str());
  }
  if (fd_ >= 0) ::close(fd_);
}

bool requestRaise(std::string_view lockName, std::u16string_view className,
                  std::u16string_view title) {
  // The holder serves beside the lock it took: the runtime folder's, else
  // the fallback.
  sockaddr_un address;
  int fd = -1;
  for (const std::string& lockPath : {InstanceLock::pathFor(lockName), fallbackPathFor(lockName)}) {
    if (lockPath.empty() || !fillAddress(socketBeside(lockPath), address)) continue;
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) return false;
  bool raised = false;
  if (samePeerUser(fd)) {
    std::string request = "raise " + utf16ToUtf8(className) + "\t" + utf16ToUtf8(title) + "\n";
    std::string answer;
    raised = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                 static_cast<ssize_t>(request.size()) &&
             readLine(fd, answer, 1000) && answer == "ok";
  }
  ::close(fd);
  return raised;
}

namespace {

void answerAndClose(int fd, bool served) {
  const char* answer = served ? "ok\n" : "err\n";
  ::send(fd, answer, std::strlen(answer), MSG_NOSIGNAL);
  ::close(fd);
}

void acceptClients(int listener) {
  for (;;) {
    int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) return;
    if (!samePeerUser(client)) {
      ::close(client);
      continue;
    }
    g_clients.push_back(RaiseClient{client, {}, Steady::now() + kClientSilence});
  }
}

// Reads what the client sent so far; true when it is done with (served,
// refused, or gone).
bool readClient(RaiseClient& client) {
  char buffer[512];
  for (;;) {
    ssize_t n = ::read(client.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EAGAIN) return false;
    if (n <= 0) {
      ::close(client.fd);
      return true;
    }
    std::string_view got(buffer, static_cast<size_t>(n));
    size_t end = got.find('\n');
    client.line.append(got.substr(0, end));
    if (end != std::string_view::npos) {
      answerAndClose(client.fd, serveLine(client.line));
      return true;
    }
    if (client.line.size() > kMaxLine) {
      answerAndClose(client.fd, false);
      return true;
    }
  }
}

}  // namespace

std::vector<int> raiseDescriptors() {
  std::vector<int> fds;
  int listener = g_listener.load();
  if (listener < 0) return fds;
  fds.push_back(listener);
  for (const RaiseClient& client : g_clients) fds.push_back(client.fd);
  return fds;
}

void serveRaiseDescriptor(int fd) {
  int listener = g_listener.load();
  if (listener < 0) return;
  if (fd == listener) {
    acceptClients(listener);
    return;
  }
  std::erase_if(g_clients, [fd](RaiseClient& client) { return client.fd == fd && readClient(client); });
}

uint32_t millisecondsToRaiseDeadline() {
  Steady::time_point now = Steady::now();
  std::erase_if(g_clients, [now](const RaiseClient& client) {
    if (client.deadline > now) return false;
    answerAndClose(client.fd, false);
    return true;
  });
  uint32_t soonest = 0xFFFFFFFF;
  for (const RaiseClient& client : g_clients) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(client.deadline - now).count();
    soonest = std::min(soonest, static_cast<uint32_t>(left));
  }
  return soonest;
}

int raiseCount() { return g_raises.load(); }

}  // namespace platform
