#include "gps/TcpIpServer.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <string>

#include "foundation/exception.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"

namespace tcp_ip {
namespace {

constexpr size_t kLogQuote = 64;
// Room for a flood of connections to wait for the next look, so that a
// client arriving in it is not turned away by the kernel.
constexpr int kListenBacklog = 128;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < lower.size(); ++i) {
    if (lowerAscii(text[i]) != lower[i]) return false;
  }
  return true;
}

bool startsWithNoCase(std::string_view text, std::string_view lower) {
  return text.size() >= lower.size() && equalsNoCase(text.substr(0, lower.size()), lower);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Browsers send these on every request a page makes, and no other program
// is expected to: Origin and Referer name the page (a no-referrer or
// file:// page sends neither), the Sec-Fetch-* and Sec-CH-UA* headers are
// the browser's own, and every browser's User-Agent begins "Mozilla/".
bool isWebPageHeader(std::string_view name, std::string_view value) {
  return equalsNoCase(name, "origin") || equalsNoCase(name, "referer") || startsWithNoCase(name, "sec-fetch-") ||
         equalsNoCase(name, "sec-ch-ua") || startsWithNoCase(name, "sec-ch-ua-") ||
         (equalsNoCase(name, "user-agent") && startsWithNoCase(value, "mozilla/"));
}

// A page that rebinds its own host name to this machine still sends that
// name; a program on this machine names it by "localhost", a loopback
// address or the address listened on, with or without the port.
bool namesThisMachine(std::string_view host, uint32_t listenAddress, uint16_t listenPort) {
  size_t colon = host.rfind(':');
  if (colon != std::string_view::npos) {
    if (host.substr(colon + 1) != std::to_string(listenPort)) return false;
    host = host.substr(0, colon);
  }
  if (equalsNoCase(host, "localhost")) return true;
  std::optional<uint32_t> address = platform::parseDottedIPv4(host);
  return address && (isLoopbackAddress(*address) || *address == listenAddress);
}

RequestReading dropped(std::string reason) { return {RequestReading::kDropped, std::move(reason)}; }

// Where the request's lines end: past the line break that ends its last
// line, which a blank line follows. Lines end with CR LF or LF alone.
// npos while no blank line has arrived.
size_t linesEnd(std::string_view received) {
  for (size_t lf = received.find('\n'); lf != std::string_view::npos; lf = received.find('\n', lf + 1)) {
    size_t next = lf + 1;
    if (next < received.size() && received[next] == '\r') ++next;
    if (next < received.size() && received[next] == '\n') return lf + 1;
  }
  return std::string_view::npos;
}

// The line at `pos` without its line break; `pos` moves past the break.
std::string_view nextLine(std::string_view lines, size_t& pos) {
  size_t lf = lines.find('\n', pos);
  std::string_view line = lines.substr(pos, lf - pos);
  pos = lf == std::string_view::npos ? lines.size() : lf + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

RequestReading readRequestText(std::string_view received, uint32_t listenAddress, uint16_t listenPort) {
  const size_t end = linesEnd(received);
  // The blank line itself: CR LF or LF.
  const size_t blankEnd = end == std::string_view::npos ? end : received.find('\n', end) + 1;
  if (end == std::string_view::npos || blankEnd > kLongestRequest) {
    if (received.size() >= kLongestRequest) return dropped("longer than 4095 bytes");
    return {};
  }
  std::string_view request = received.substr(0, end);  // every line with its line break
  if (request.find('\0') != std::string_view::npos) return dropped("zero byte in the request");

  // Every header is judged before the request line is looked for, so that
  // a page's form POST is named for what it is.
  for (size_t pos = 0; pos < request.size();) {
    std::string_view line = nextLine(request, pos);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = line.substr(0, colon);
    if (name.empty() || name.find_first_of(" \t") != std::string_view::npos) continue;  // not a header
    std::string_view value = trimmed(line.substr(colon + 1));
    if (isWebPageHeader(name, value)) return dropped("request from a web page");
    if (equalsNoCase(name, "host") && !namesThisMachine(value, listenAddress, listenPort)) {
      return dropped("Host is not this machine");
    }
  }

  // Only the first line is the request line: a GET inside a header or a
  // body (a POST whose header holds one) sets nothing.
  size_t first = 0;
  const std::string_view requestLine = nextLine(request, first);
  if (requestLine.find("GET") == std::string_view::npos) return dropped("no GET line");
  if (requestLine.size() > kLongestRequestLine) return dropped("request line longer than 255 characters");
  size_t slash = requestLine.find('/');
  if (slash == std::string_view::npos) return dropped("no '/' in the request line");
  std::string_view text = requestLine.substr(slash + 1);
  return {RequestReading::kText, std::string(text.substr(0, text.find("HTTP")))};
}

std::string_view reasonPhrase(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 422: return "Unprocessable Entity";
    default: return "Refused";
  }
}

bool isLoopbackAddress(uint32_t address) { return (address >> 24) == 127; }

std::string printableForLog(std::string_view text) {
  std::string out(text.substr(0, kLogQuote));
  for (char& c : out) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return out;
}

TcpIpServer::TcpIpServer() = default;

TcpIpServer::~TcpIpServer() {
  timer_.reset();
  stop();
}

bool TcpIpServer::start(const std::string& address, int port) {
  stop();
  if (port < 0 || port > 65535) {
    logWarning(Logger::instance(), false, u"TcpIpServer::start - port %d out of range", port);
    return false;
  }
  std::optional<uint32_t> parsed = platform::parseDottedIPv4(address);
  if (!parsed) {
    logWarning(Logger::instance(), false, u"TcpIpServer::start - '%hs' is not a dotted IPv4 address",
               printableForLog(address).c_str());
    return false;
  }
  const int socket = platform::createTcpSocket();
  if (socket < 0 || !platform::listenTcp(socket, *parsed, static_cast<uint16_t>(port), kListenBacklog)) {
    platform::closeTcpSocket(socket);
    logWarning(Logger::instance(), false, u"TcpIpServer::start - cannot listen on %hs:%d", address.c_str(), port);
    return false;
  }
  listenSocket_ = socket;
  listenAddress_ = *parsed;
  listenPort_ = platform::localPortOf(socket);
  if (!isLoopbackAddress(*parsed)) {
    logWarning(Logger::instance(), false,
               u"TcpIpServer::start - listening on %hs:%d, reachable from other machines", address.c_str(), port);
  }
  slotAt_ = platform::tickCount() + kAcceptPeriod;
  timer_ = utility::Timer::create();
  timer_->setTickEvent(&tick_);
  timer_->start(kAcceptPeriod);
  return true;
}

bool TcpIpServer::isListening() { return listenSocket_ >= 0; }

uint16_t TcpIpServer::localPort() { return listenPort_; }

void TcpIpServer::stop() {
  closeAll();
  if (timer_) timer_->stop();
  platform::closeTcpSocket(listenSocket_);
  listenSocket_ = -1;
  listenPort_ = 0;
}

void TcpIpServer::onTick() {
  // A listener that runs a nested message loop may let the timer tick
  // again before it returns; that tick has nothing to do.
  if (ticking_) return;
  ticking_ = true;
  try {
    acceptWaiting();
    // In accept order, so the oldest complete request takes the slot.
    for (size_t i = 0; i < connections_.size();) {
      if (readConnection(i)) ++i;
    }
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    closeAll();
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
    closeAll();
  }
  requestLog_.endMinutes();
  if (listenSocket_ >= 0) scheduleLook();
  ticking_ = false;
}

void TcpIpServer::acceptWaiting() {
  mayBeWaiting_ = false;
  for (;;) {
    if (connections_.size() == kMostHeld) {
      mayBeWaiting_ = true;
      return;
    }
    const int socket = platform::acceptTcp(listenSocket_);
    if (socket < 0) return;
    connections_.push_back(
        Connection{socket, std::string(), platform::tickCount(), false, false, false, std::string()});
    // Read at once, so that a client that sent its request is never taken
    // for a silent one.
    receiveReady(connections_.back());
    size_t silent = 0;
    size_t oldestSilent = 0;
    for (size_t i = connections_.size(); i-- > 0;) {
      // One that has gone is dropped by the next read anyway.
      if (connections_[i].heardFrom || connections_[i].peerClosed) continue;
      ++silent;
      oldestSilent = i;
    }
    if (silent > kMostSilent) drop(oldestSilent, "too many connections without a request");
  }
}

void TcpIpServer::receiveReady(Connection& connection) {
  char chunk[kLongestRequest + 1];
  while (!connection.peerClosed && connection.received.size() <= kLongestRequest) {
    const long count = platform::receiveNow(connection.socket, chunk,
                                            static_cast<uint32_t>(kLongestRequest + 1 - connection.received.size()));
    if (count == 0 || (count < 0 && !platform::lastCallWouldBlock())) connection.peerClosed = true;
    if (count <= 0) return;
    if (!connection.heardFrom) {
      connection.heardFrom = true;
      connection.since = platform::tickCount();
    }
    connection.received.append(chunk, static_cast<size_t>(count));
  }
}

bool TcpIpServer::readConnection(size_t index) {
  if (!connections_[index].accepted) {
    receiveReady(connections_[index]);
    const Connection& connection = connections_[index];
    RequestReading reading = readRequestText(connection.received, listenAddress_, listenPort_);
    if (reading.kind == RequestReading::kIncomplete) {
      if (connection.peerClosed) {
        drop(index, "client closed before the end of the request");
        return false;
      }
      if (platform::tickCount() - connection.since >= kRequestTimeLimit) {
        drop(index, "no complete request within 1000 ms");
        return false;
      }
      return true;
    }
    if (!decide(index, reading)) return false;
  }
  // An accepted request waits for the slot; its client may have closed
  // after sending it.
  if (static_cast<int32_t>(platform::tickCount() - slotAt_) < 0) return true;
  slotAt_ = platform::tickCount() + kAcceptPeriod;
  const std::string text = std::move(connections_[index].command);
  closeConnection(index);
  if (listener_ != nullptr) listener_->onRequest(text);
  return false;
}

bool TcpIpServer::decide(size_t index, const RequestReading& reading) {
  if (reading.kind == RequestReading::kDropped) {
    drop(index, reading.text);
    return false;
  }
  if (listener_ == nullptr) {
    closeConnection(index);
    return false;
  }
  if (const int status = listener_->refusal(reading.text); status != 0) {
    refuse(index, status);
    return false;
  }
  connections_[index].accepted = true;
  connections_[index].command = reading.text;
  return true;
}

void TcpIpServer::refuse(size_t index, int status) {
  const std::string reply = "HTTP/1.0 " + std::to_string(status) + " " + std::string(reasonPhrase(status)) + "\r\n\r\n";
  // One attempt without waiting: a reply this short fits the socket's
  // buffer, and a client that does not read it loses nothing else.
  platform::sendNow(connections_[index].socket, reply.data(), static_cast<uint32_t>(reply.size()));
  closeConnection(index);
}

void TcpIpServer::drop(size_t index, std::string_view reason) {
  closeConnection(index);
  const std::string line = "TcpIpServer::readRequest - request dropped: " + std::string(reason);
  if (requestLog_.admit(line)) logWarning(Logger::instance(), false, u"%hs", line.c_str());
}

void TcpIpServer::closeConnection(size_t index) {
  platform::closeTcpSocket(connections_[index].socket);
  connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TcpIpServer::closeAll() {
  while (!connections_.empty()) closeConnection(connections_.size() - 1);
}

void TcpIpServer::scheduleLook() {
  if (!connections_.empty() || mayBeWaiting_) {
    timer_->start(kLookPeriod);
    return;
  }
  // Nothing held and nothing left waiting: the next look is at the slot, or
  // a whole period away when the slot is open already.
  const int32_t untilSlot = static_cast<int32_t>(slotAt_ - platform::tickCount());
  timer_->start(untilSlot > 0 ? static_cast<uint32_t>(untilSlot) : kAcceptPeriod);
}

std::unique_ptr<TcpIpServer> createTcpIpServer() { return std::make_unique<TcpIpServer>(); }

}  // namespace tcp_ip
