#include "gps/TcpIpServer.h"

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

  std::string_view requestLine;
  bool found = false;
  for (size_t pos = 0; pos < request.size() && !found;) {
    std::string_view line = nextLine(request, pos);
    if (line.find("GET") != std::string_view::npos) {
      requestLine = line;
      found = true;
    }
  }
  if (!found) return dropped("no GET line");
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
  closeConnection();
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
  if (!device_.listen(static_cast<uint16_t>(port), address)) {
    logWarning(Logger::instance(), false, u"TcpIpServer::start - cannot listen on %hs:%d", address.c_str(), port);
    return false;
  }
  listenAddress_ = *parsed;
  if (!isLoopbackAddress(*parsed)) {
    logWarning(Logger::instance(), false,
               u"TcpIpServer::start - listening on %hs:%d, reachable from other machines", address.c_str(), port);
  }
  timer_ = utility::Timer::create();
  timer_->setTickEvent(&tick_);
  timer_->start(kAcceptPeriod);
  return true;
}

bool TcpIpServer::isListening() { return device_.isListening(); }

void TcpIpServer::stop() {
  closeConnection();
  if (timer_) timer_->stop();
  device_.stopListening();
}

void TcpIpServer::onTick() {
  // A listener that runs a nested message loop may let the timer tick
  // again before it returns; that tick has nothing to do.
  if (ticking_) return;
  ticking_ = true;
  try {
    if (holdConnection()) readRequest();
  } catch (nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    closeConnection();
  } catch (std::exception& e) {
    NOLT_LOG_CAUGHT("", e.what());
    closeConnection();
  } catch (...) {
    NOLT_LOG_CAUGHT("unhandled", "N/A");
    closeConnection();
  }
  ticking_ = false;
}

bool TcpIpServer::holdConnection() {
  if (held_) return true;
  if (!device_.accept(0)) return false;
  held_ = true;
  received_.clear();
  firstByteSeen_ = false;
  since_ = platform::tickCount();
  if (timer_) timer_->start(kLookPeriod);
  return true;
}

void TcpIpServer::readRequest() {
  bool peerClosed = false;
  char chunk[kLongestRequest + 1];
  while (received_.size() <= kLongestRequest) {
    long count = device_.readAvailable(chunk, static_cast<uint32_t>(kLongestRequest + 1 - received_.size()));
    if (count < 0) peerClosed = true;
    if (count <= 0) break;
    if (!firstByteSeen_) {
      firstByteSeen_ = true;
      since_ = platform::tickCount();
    }
    received_.append(chunk, static_cast<size_t>(count));
  }

  RequestReading reading = readRequestText(received_, listenAddress_, device_.localPort());
  switch (reading.kind) {
    case RequestReading::kText:
      if (listener_ == nullptr) {
        closeConnection();
      } else if (const int status = listener_->refusal(reading.text); status != 0) {
        refuse(status);
      } else {
        closeConnection();
        listener_->onRequest(reading.text);
      }
      return;
    case RequestReading::kDropped:
      drop(reading.text);
      return;
    case RequestReading::kIncomplete:
      if (peerClosed) {
        drop("client closed before the end of the request");
      } else if (platform::tickCount() - since_ >= kRequestTimeLimit) {
        drop("no complete request within 1000 ms");
      }
      return;
  }
}

void TcpIpServer::refuse(int status) {
  const std::string reply = "HTTP/1.0 " + std::to_string(status) + " " + std::string(reasonPhrase(status)) + "\r\n\r\n";
  // One attempt without waiting: a reply this short fits the socket's
  // buffer, and a client that does not read it loses nothing else.
  device_.write(reply.data(), static_cast<uint32_t>(reply.size()), 0);
  closeConnection();
}

void TcpIpServer::drop(std::string_view reason) {
  closeConnection();
  logWarning(Logger::instance(), false, u"TcpIpServer::readRequest - request dropped: %hs",
             std::string(reason).c_str());
}

void TcpIpServer::closeConnection() {
  device_.close();
  if (!held_) return;
  held_ = false;
  received_.clear();
  if (timer_) timer_->start(kAcceptPeriod);
}

std::unique_ptr<TcpIpServer> createTcpIpServer() { return std::make_unique<TcpIpServer>(); }

}  // namespace tcp_ip
