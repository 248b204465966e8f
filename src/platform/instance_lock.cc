#include "platform/instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "platform/window.h"

namespace platform {
namespace {

constexpr size_t kMaxLine = 4096;

std::atomic<int> g_listener{-1};
std::atomic<int> g_raises{0};

std::string socketPathFor(std::string_view name) {
  std::string path = InstanceLock::pathFor(name);
  path.resize(path.size() - 5);  // ".lock"
  return path + ".sock";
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
bool serveOne(int client) {
  std::string line;
  if (!samePeerUser(client) || !readLine(client, line, 1000)) return false;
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
  path.append(name);
  path.append(".lock");
  return path;
}

InstanceLock::InstanceLock(std::string_view name) {
  // The folder may be shared with other users (/tmp): never follow a link
  // planted there, and keep the file private. Close-on-exec keeps programs
  // we start from inheriting the lock.
  int fd = ::open(pathFor(name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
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
  socketPath_ = socketPathFor(name);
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
    int expected = listener_;
    g_listener.compare_exchange_strong(expected, -1);
    ::close(listener_);
    ::unlink(socketPath_.c_str());
  }
  if (fd_ >= 0) ::close(fd_);
}

bool requestRaise(std::string_view lockName, std::u16string_view className,
                  std::u16string_view title) {
  sockaddr_un address;
  if (!fillAddress(socketPathFor(lockName), address)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool raised = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      samePeerUser(fd)) {
    std::string request = "raise " + utf16ToUtf8(className) + "\t" + utf16ToUtf8(title) + "\n";
    std::string answer;
    raised = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                 static_cast<ssize_t>(request.size()) &&
             readLine(fd, answer, 1000) && answer == "ok";
  }
  ::close(fd);
  return raised;
}

int raiseListener() { return g_listener.load(); }

void serveRaiseRequests() {
  int listener = g_listener.load();
  if (listener < 0) return;
  for (;;) {
    int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    const char* answer = serveOne(client) ? "ok\n" : "err\n";
    ::send(client, answer, std::strlen(answer), MSG_NOSIGNAL);
    ::close(client);
  }
}

int raiseCount() { return g_raises.load(); }

}  // namespace platform
