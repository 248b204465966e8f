// The command server: another program on this machine sends a command in
// the path of an HTTP GET request; the server asks its listener whether it
// refuses the path's text: a refused text is answered with the listener's
// status line ("HTTP/1.0 400 Bad Request" and an empty line), any other is
// handed to the listener after the connection was closed without a reply.
//
// Everything runs in the ticks of a timer on the GUI thread, and no tick ever
// waits for a client. The server hands on at most one request per 5000 ms:
// the first accepted request after the slot opened is handed to the
// listener and the next slot opens 5000 ms later. Connections are not kept
// waiting for a slot: every look (at the slot while none is held, every
// 100 ms while some are) accepts what waits and reads what is ready, and a
// request is decided on the look that reads its end: dropped for what it
// holds or refused by the listener at once, without the slot, so that no
// number of bad requests keeps a good one out. A request is complete at
// its first blank line (lines may end with CR LF or LF alone); one that is
// not complete 1000 ms after its first byte (or, when it sends nothing,
// after its accept), that reaches 4095 bytes, whose client closes first,
// that a web page sent or that names another host is dropped with a
// warning naming the reason. At most 8 connections that have sent nothing
// are held: a new one drops the oldest of them, so idle or vanishing
// clients never keep a request out. The warnings of dropped and refused
// requests go through the server's LogLimit, so that a flood of them
// cannot grow the log without end.
//
// Only programs on this machine may send commands, and a page open in a
// browser here is not one of them: however the page makes the browser send
// the request (an image, a script fetch, a form, a navigation, with no
// referrer or from a file, or through a host name rebound to this machine),
// the browser's own headers or the page's host name give it away.
#ifndef AMBREL_GPS_TCP_IP_SERVER_H_
#define AMBREL_GPS_TCP_IP_SERVER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/log_limit.h"
#include "foundation/utility/timer.h"

namespace tcp_ip {

class ATcpIpServer {
 public:
  class ARequestEvent {
   public:
    virtual ~ARequestEvent() = default;
    // 0 to accept the text, else the HTTP status (4xx) it is refused with;
    // a refused text never reaches onRequest. Asked as soon as the request
    // is read; an accepted text reaches onRequest at the next open slot.
    virtual int refusal(const std::string& /*text*/) { return 0; }
    virtual void onRequest(const std::string& text) = 0;
  };

  virtual ~ATcpIpServer() = default;
  // Listens on the dotted IPv4 `address` and `port` and starts the ticks;
  // false, with a warning, for another address text, a port outside
  // 0-65535 or a port that cannot be bound.
  virtual bool start(const std::string& address, int port) = 0;
  virtual bool isListening() = 0;
  // Stops the ticks, closes a held connection and stops listening.
  virtual void stop() = 0;
  virtual void setListener(ARequestEvent* listener) = 0;
  virtual void clearListener() = 0;
};

// What the bytes received so far make of a request.
struct RequestReading {
  enum Kind { kIncomplete, kText, kDropped };
  Kind kind = kIncomplete;
  // The request text (kText) or the reason it was dropped (kDropped).
  std::string text;
};

// The largest request, blank line included.
constexpr size_t kLongestRequest = 4095;
// The longest request line, without its CR LF.
constexpr size_t kLongestRequestLine = 255;

// Reads a request received by a server listening on `listenAddress` and
// `listenPort`: up to its first blank line (line breaks CR LF or LF); the
// first line is the request line, which must hold "GET", and the text
// follows its first "/", cut before the first "HTTP" after it. Dropped first, whatever the request line: a request
// with an Origin, Referer, Sec-Fetch-* or Sec-CH-UA* header or a User-Agent
// beginning "Mozilla/" (header names and that prefix in any case), and one
// whose Host is not "localhost", a 127.0.0.0/8 address or the listening
// address, each with or without ":" and the listening port. A request
// without Host (HTTP/1.0, netcat) is served.
RequestReading readRequestText(std::string_view received, uint32_t listenAddress, uint16_t listenPort);

// True for addresses of 127.0.0.0/8, which only this machine reaches.
bool isLoopbackAddress(uint32_t address);

// The reason phrase of a refusal's status line.
std::string_view reasonPhrase(int status);

// At most 64 bytes of a text from outside, others than printable ASCII
// shown as "?", for a log line.
std::string printableForLog(std::string_view text);

class TcpIpServer : public ATcpIpServer {
 public:
  static constexpr uint32_t kAcceptPeriod = 5000;
  static constexpr uint32_t kLookPeriod = 100;
  static constexpr uint32_t kRequestTimeLimit = 1000;
  // Connections held at once, and of them those that have sent nothing.
  static constexpr size_t kMostHeld = 32;
  static constexpr size_t kMostSilent = 8;

  TcpIpServer();
  ~TcpIpServer() override;

  bool start(const std::string& address, int port) override;
  bool isListening() override;
  void stop() override;
  void setListener(ARequestEvent* listener) override { listener_ = listener; }
  void clearListener() override { listener_ = nullptr; }

  // The port listened on (useful after starting on port 0); 0 when idle.
  uint16_t localPort();
  // The limit on the warnings that requests cause: the server's own and
  // those its listener writes while refusing a request.
  LogLimit& requestLog() { return requestLog_; }

 private:
  class Tick : public utility::ATickEvent {
   public:
    explicit Tick(TcpIpServer& server) : server_(server) {}
    void tick() override { server_.onTick(); }

   private:
    TcpIpServer& server_;
  };

  // An accepted connection and what it sent so far.
  struct Connection {
    int socket = -1;
    std::string received;
    // When its time limit began: the accept, then its first byte.
    uint32_t since = 0;
    bool heardFrom = false;
    bool peerClosed = false;
    // Set once the listener accepted the request text, which then waits in
    // `command` for the slot.
    bool accepted = false;
    std::string command;
  };

  void onTick();
  // Accepts what waits, within the limits; sets mayBeWaiting_ when it
  // stopped at kMostHeld.
  void acceptWaiting();
  // Takes what is ready on `connection`, without deciding anything.
  void receiveReady(Connection& connection);
  // Reads what is ready on connection `index` and decides its request when
  // it is complete; false when it was closed.
  bool readConnection(size_t index);
  // Drops or refuses the complete request of connection `index`, or marks
  // it accepted; false when the connection was closed.
  bool decide(size_t index, const RequestReading& reading);
  // Answers connection `index` with the status line of `status`, closes it.
  void refuse(size_t index, int status);
  // Closes connection `index` with a warning naming `reason`.
  void drop(size_t index, std::string_view reason);
  void closeConnection(size_t index);
  void closeAll();
  // Looks every 100 ms while connections are held or may be waiting, else at
  // the next slot.
  void scheduleLook();

  int listenSocket_ = -1;
  std::unique_ptr<utility::Timer> timer_;
  Tick tick_{*this};
  ARequestEvent* listener_ = nullptr;
  uint32_t listenAddress_ = 0;
  // Read once when listening starts: every request is checked against it.
  uint16_t listenPort_ = 0;
  std::vector<Connection> connections_;
  bool mayBeWaiting_ = false;
  // When the next request may be handed on.
  uint32_t slotAt_ = 0;
  LogLimit requestLog_;
  bool ticking_ = false;
};

std::unique_ptr<TcpIpServer> createTcpIpServer();

}  // namespace tcp_ip

#endif  // AMBREL_GPS_TCP_IP_SERVER_H_
