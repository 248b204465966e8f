#include "gps/TcpIpServer.h"

#include <exception>

#include "foundation/exception.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"

namespace tcp_ip {
namespace {

constexpr std::string_view kBlankLine = "\r\n\r\n";
constexpr size_t kLogQuote = 64;

bool startsWithNoCase(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

RequestReading dropped(std::string reason) { return {RequestReading::kDropped, std::move(reason)}; }

}  // namespace

RequestReading readRequestText(std::string_view received) {
  size_t blank = received.find(kBlankLine);
  if (blank == std::string_view::npos || blank + kBlankLine.size() > kLongestRequest) {
    if (received.size() >= kLongestRequest) return dropped("longer than 4095 bytes");
    return {};
  }
  std::string_view request = received.substr(0, blank + 2);  // every line with its CR LF
  if (request.find('\0') != std::string_view::npos) return dropped("zero byte in the request");

  std::string_view requestLine;
  bool found = false;
  for (size_t pos = 0; pos < request.size();) {
    size_t end = request.find("\r\n", pos);
    std::string_view line = request.substr(pos, end - pos);
    // Browsers name the page that sent a request; programs do not.
    if (startsWithNoCase(line, "origin:") || startsWithNoCase(line, "referer:")) {
      return dropped("request from a web page");
    }
    if (!found && line.find("GET") != std::string_view::npos) {
      requestLine = line;
      found = true;
    }
    pos = end + 2;
  }
  if (!found) return dropped("no GET line");
  if (requestLine.size() > kLongestRequestLine) return dropped("request line longer than 255 characters");
  size_t slash = requestLine.find('/');
  if (slash == std::string_view::npos) return dropped("no '/' in the request line");
  std::string_view text = requestLine.substr(slash + 1);
  return {RequestReading::kText, std::string(text.substr(0, text.find("HTTP")))};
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

  RequestReading reading = readRequestText(received_);
  switch (reading.kind) {
    case RequestReading::kText:
      closeConnection();
      if (listener_ != nullptr) listener_->onRequest(reading.text);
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
