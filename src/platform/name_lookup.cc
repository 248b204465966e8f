/*
 * Dotted text is answered on the calling thread; any other host goes to a detached thread that
 * blocks in getaddrinfo. That thread and the caller meet in one PendingLookup, whose `done` and
 * `address` are written and read under its lock. The caller waits in short steps for the answer,
 * the deadline or `giveUp`, and by leaving early drops just its own share of the state.
 */
#include "platform/name_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/tcp_socket.h"

namespace platform {
namespace {

constexpr std::chrono::milliseconds kGiveUpStep{50};

// What the look-up thread and the waiting caller share; the thread's copy
// keeps it alive after the caller stopped waiting.
struct PendingLookup {
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  std::optional<uint32_t> address;
};

std::optional<uint32_t> lookUpName(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  ::freeaddrinfo(found);
  return address;
}

}  // namespace

std::optional<uint32_t> resolveIPv4(const std::string& host, const std::function<bool()>& giveUp,
                                    int milliseconds) {
  if (auto dotted = parseDottedIPv4(host)) return dotted;
  auto pending = std::make_shared<PendingLookup>();
  try {
    // Both captures are copies, since the thread may outlive the caller's `host`.
    std::thread([pending, host] {
      std::optional<uint32_t> address = lookUpName(host);
      std::lock_guard<std::mutex> hold(pending->lock);
      pending->address = address;
      pending->done = true;
      pending->finished.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock<std::mutex> hold(pending->lock);
  while (!pending->done) {
    // Runs with the lock held, so a slow `giveUp` also delays the look-up thread's hand-over.
    if (giveUp() || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    pending->finished.wait_for(hold, kGiveUpStep);
  }
  return pending->address;
}

}  // namespace platform
