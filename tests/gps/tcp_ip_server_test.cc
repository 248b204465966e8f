#include <arpa/inet.h>
#include <dirent.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "foundation/logger.h"
#include "gps/TcpIpServer.h"
#include "platform/tcp_socket.h"
#include "platform/text_codec.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace {

using tcp_ip::readRequestText;
using tcp_ip::RequestReading;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kLoopback = 0x7F000001;

std::string reading(std::string_view bytes, uint32_t listenAddress = kLoopback, uint16_t listenPort = 4242) {
  RequestReading r = readRequestText(bytes, listenAddress, listenPort);
  switch (r.kind) {
    case RequestReading::kIncomplete:
      return "incomplete";
    case RequestReading::kText:
      return "text '" + r.text + "'";
    case RequestReading::kDropped:
      return "dropped: " + r.text;
  }
  return "";
}

// A request of exactly `size` bytes: a GET line, one header filled with 'f',
// then the blank line.
std::string paddedRequest(size_t size) {
  std::string head = "GET /x HTTP/1.0\r\nX: ";
  return head + std::string(size - head.size() - 4, 'f') + "\r\n\r\n";
}

TEST(RequestTextTest, RequestLinesTextsAndReasons) {
  struct Case {
    std::string bytes;
    std::string want;
  };
  const Case cases[] = {
      {"GET /destination=48.2;16.37 HTTP/1.0\r\n\r\n", "text 'destination=48.2;16.37 '"},
      {"GET /destination=51.5;-0.12 HTTP/1.1\r\nHost: localhost\r\n\r\n", "text 'destination=51.5;-0.12 '"},
      {"GET /a=b\r\n\r\n", "text 'a=b'"},
      // Only the first line is the request line.
      {"Host: localhost\r\nGET /x HTTP/1.0\r\n\r\n", "dropped: no GET line"},
      {"POST /x HTTP/1.1\r\nX-Note: GET /destination=1;2 HTTP/1.1\r\n\r\n", "dropped: no GET line"},
      {"FORGET /x HTTP/1.0\r\n\r\n", "text 'x '"},
      {"GET destination=1;2 HTTP/1.0\r\n\r\n", "text '1.0'"},
      {"GET /x HTTP/1.0\r\n\r\nGET /y HTTP/1.0\r\n\r\n", "text 'x '"},
      {"GET /" + std::string(250, 'a') + "\r\n\r\n", "text '" + std::string(250, 'a') + "'"},
      {paddedRequest(4095), "text 'x '"},
      {paddedRequest(4096), "dropped: longer than 4095 bytes"},
      {"GET /x HTTP/1.0\r\n", "incomplete"},
      {"GET /x HTTP/1.0\r\n" + std::string(4094 - 17, 'f'), "incomplete"},
      {"GET /x HTTP/1.0\r\n" + std::string(4095 - 17, 'f'), "dropped: longer than 4095 bytes"},
      {"POST /destination=1;2 HTTP/1.0\r\n\r\n", "dropped: no GET line"},
      {"GET destination=1;2\r\n\r\n", "dropped: no '/' in the request line"},
      {"GET /" + std::string(251, 'a') + "\r\n\r\n", "dropped: request line longer than 255 characters"},
      {std::string("GET /x\0y HTTP/1.0\r\n\r\n", 21), "dropped: zero byte in the request"},
      {"GET /destination=1;2 HTTP/1.1\r\nOrigin: http://evil.example\r\n\r\n", "dropped: request from a web page"},
      // Lines ending with LF alone, or mixed with CR LF.
      {"GET /destination=48.2;16.37 HTTP/1.0\n\n", "text 'destination=48.2;16.37 '"},
      {"GET /x HTTP/1.1\nHost: localhost\r\n\n", "text 'x '"},
      {"GET /x\r\nHost: localhost\n\r\n", "text 'x'"},
      {"GET /x HTTP/1.0\n", "incomplete"},
      {"GET /x HTTP/1.0\r\n\r", "incomplete"},
      {"GET /x HTTP/1.1\nOrigin: http://evil.example\n\n", "dropped: request from a web page"},
      {"GET /x HTTP/1.1\nHost: evil.example\n\n", "dropped: Host is not this machine"},
      {"GET /destination=1;2 HTTP/1.1\r\nreferer: http://evil.example/\r\n\r\n", "dropped: request from a web page"},
  };
  for (const Case& c : cases) EXPECT_EQ(reading(c.bytes), c.want) << c.bytes.substr(0, 60);
}

// What a web page can make a browser send, and what programs send.
TEST(RequestTextTest, WebPagesAndOtherHostsAreDroppedProgramsServed) {
  const std::string kLine = "GET /destination=1;2 HTTP/1.1\r\n";
  const std::string kServed = "text 'destination=1;2 '";
  const std::string kWebPage = "dropped: request from a web page";
  const std::string kOtherHost = "dropped: Host is not this machine";
  const std::string kChromiumImage =
      "Host: 127.0.0.1:4242\r\nConnection: keep-alive\r\n"
      "sec-ch-ua: \"Chromium\";v=\"156\", \"Not)A;Brand\";v=\"24\"\r\nsec-ch-ua-mobile: ?0\r\n"
      "User-Agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "HeadlessChrome/156.0.0.0 Safari/537.36\r\nsec-ch-ua-platform: \"Linux\"\r\n"
      "Accept: image/avif,image/webp,image/apng,image/*,*/*;q=0.8\r\nSec-Fetch-Site: cross-site\r\n"
      "Sec-Fetch-Mode: no-cors\r\nSec-Fetch-Dest: image\r\nAccept-Encoding: gzip, deflate, br, zstd\r\n";
  struct Case {
    std::string headers;
    std::string want;
  };
  const Case cases[] = {
      {"", kServed},
      {"Host: 127.0.0.1\r\n", kServed},
      {"Host: 127.0.0.1:4242\r\n", kServed},
      {"Host: LocalHost:4242\r\n", kServed},
      {"Host: 127.8.9.10\r\n", kServed},
      {"User-Agent: curl/7.88.1\r\nAccept: */*\r\n", kServed},
      {"User-Agent: Wget/1.21.3\r\n", kServed},
      {"X-Referer: a\r\n", kServed},
      {"Origin: null\r\n", kWebPage},
      {"Referer: http://a/\r\n", kWebPage},
      {"sec-fetch-site: cross-site\r\n", kWebPage},
      {"Sec-Fetch-Dest: image\r\n", kWebPage},
      {"Sec-CH-UA: x\r\n", kWebPage},
      {"sec-ch-ua-mobile: ?0\r\n", kWebPage},
      {"User-Agent: Mozilla/5.0 (X11; rv:115.0) Gecko/20100101 Firefox/115.0\r\n", kWebPage},
      {"user-agent: mozilla/4.0\r\n", kWebPage},
      {kChromiumImage, kWebPage},
      {"Host: evil.example\r\n", kOtherHost},
      {"Host: evil.example:4242\r\n", kOtherHost},
      {"Host: 127.0.0.1.evil.example\r\n", kOtherHost},
      {"Host: 127.0.0.1:4243\r\n", kOtherHost},
      {"Host: 10.0.0.1\r\n", kOtherHost},
      {"Host:\r\n", kOtherHost},
  };
  for (const Case& c : cases) EXPECT_EQ(reading(kLine + c.headers + "\r\n"), c.want) << c.headers;
  // Headers are judged before the request line is looked for.
  EXPECT_EQ(reading("POST /destination=1;2 HTTP/1.1\r\nOrigin: null\r\n\r\n"), kWebPage);

  const uint32_t kLanAddress = *platform::parseDottedIPv4("192.168.1.20");
  EXPECT_EQ(reading(kLine + "Host: 192.168.1.20:4242\r\n\r\n", kLanAddress), kServed);
  EXPECT_EQ(reading(kLine + "Host: 192.168.1.21:4242\r\n\r\n", kLanAddress), kOtherHost);
}

TEST(RequestTextTest, LoopbackAddresses) {
  for (const char* address : {"127.0.0.1", "127.8.9.10"}) {
    EXPECT_TRUE(tcp_ip::isLoopbackAddress(*platform::parseDottedIPv4(address))) << address;
  }
  for (const char* address : {"0.0.0.0", "10.0.0.1", "128.0.0.1", "192.168.1.20"}) {
    EXPECT_FALSE(tcp_ip::isLoopbackAddress(*platform::parseDottedIPv4(address))) << address;
  }
}

// Records requests; can throw once; refuses texts beginning "bad".
class Requests : public tcp_ip::ATcpIpServer::ARequestEvent {
 public:
  int refusal(const std::string& text) override { return text.rfind("bad", 0) == 0 ? 422 : 0; }
  void onRequest(const std::string& text) override {
    texts.push_back(text);
    if (throwNext) {
      throwNext = false;
      throw nolt::exception("listener failed");
    }
  }
  std::vector<std::string> texts;
  bool throwNext = false;
};

// A blocking socket with 2 s timeouts, connected to `port` on the loopback
// address when `connected` comes back true.
int loopbackSocket(uint16_t port, bool& connected) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  timeval limit{2, 0};
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  return socket;
}

class Client {
 public:
  explicit Client(uint16_t port) {
    socket_ = loopbackSocket(port, connected);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~Client() { ::close(socket_); }

  // Sends and waits (with patience) until the server has every byte.
  void send(const std::string& bytes) {
    ASSERT_EQ(::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    for (int i = 0; i < testsupport::kPatienceMilliseconds / 10; ++i) {
      int unacknowledged = 0;
      if (ioctl(socket_, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Everything the server sent until it closed.
  std::string reply() {
    std::string all;
    char bytes[256];
    for (ssize_t n; (n = ::recv(socket_, bytes, sizeof bytes, 0)) > 0;) all.append(bytes, static_cast<size_t>(n));
    return all;
  }
  // True when the server closed without sending a byte (0 or a reset).
  bool closedSilently() {
    char byte;
    ssize_t n = ::recv(socket_, &byte, 1, 0);
    return n == 0 || (n < 0 && errno == ECONNRESET);
  }
  void close() {
    ::close(socket_);
    socket_ = -1;
  }

  bool connected = false;

 private:
  int socket_ = -1;
};

class TcpIpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(dir_.file("log.txt"))));
    server_.setListener(&requests_);
    ASSERT_TRUE(server_.start("127.0.0.1", 0));
    port_ = server_.localPort();
  }
  void TearDown() override { Logger::instance().useStandardError(); }

  // Advances the test clock and runs what is due; fails when the dispatch
  // took half the requests' 5 s of real time: a server timing them on the
  // real clock instead of the test's would wait all of it.
  void step(uint32_t milliseconds) {
    clock_.clock().advance(milliseconds);
    Clock::time_point start = Clock::now();
    platform::Message message;
    for (int i = 0; i < 100 && platform::peekMessage(message); ++i) platform::dispatchMessage(message);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 2500);
  }
  std::string log() { return testsupport::readFile(dir_.file("log.txt")); }
  // The log lines' texts after their tag and time.
  std::vector<std::string> logTexts() {
    std::vector<std::string> texts;
    std::string all = log();
    for (size_t pos = 0; pos < all.size();) {
      size_t end = all.find('\n', pos);
      texts.push_back(all.substr(pos, 4) + all.substr(pos + 24, end - pos - 24));
      pos = end + 1;
    }
    return texts;
  }

  testsupport::TempDir dir_;
  testsupport::ScopedManualClock clock_{platform::CalendarTime{2026, 12, 14, 12, 0, 0, 0, 1}};
  Requests requests_;
  tcp_ip::TcpIpServer server_;
  uint16_t port_ = 0;
};

const std::string kValid = "GET /destination=48.2;16.37 HTTP/1.0\r\n\r\n";

TEST_F(TcpIpServerTest, RequestsReachTheListenerOncePerAcceptingTick) {
  Client first(port_);
  first.send(kValid);
  step(4990);
  EXPECT_TRUE(requests_.texts.empty());
  step(10);
  EXPECT_EQ(requests_.texts, (std::vector<std::string>{"destination=48.2;16.37 "}));
  EXPECT_TRUE(first.closedSilently());

  Client split(port_);
  split.send("GET /destination=1;2 HTTP/1.0\r\n");
  step(5000);
  step(100);
  step(100);
  split.send("\r\n");
  step(100);
  EXPECT_EQ(requests_.texts.back(), "destination=1;2 ");

  Client a(port_);
  Client b(port_);
  a.send("GET /a HTTP/1.0\r\n\r\n");
  b.send("GET /b HTTP/1.0\r\n\r\n");
  step(5000);
  EXPECT_EQ(requests_.texts.size(), 3u);
  for (int i = 0; i < 49; ++i) step(100);
  EXPECT_EQ(requests_.texts.size(), 3u);
  step(100);
  EXPECT_EQ(requests_.texts, (std::vector<std::string>{"destination=48.2;16.37 ", "destination=1;2 ", "a ", "b "}));
  EXPECT_TRUE(logTexts().empty());
}

TEST_F(TcpIpServerTest, ARefusedTextIsAnsweredWithItsStatusAndNeverHandedOn) {
  Client refused(port_);
  refused.send("GET /bad=1 HTTP/1.0\n\n");
  step(5000);
  EXPECT_EQ(refused.reply(), "HTTP/1.0 422 Unprocessable Entity\r\n\r\n");
  EXPECT_TRUE(requests_.texts.empty());
  // The next client is served by the next accepting tick.
  Client good(port_);
  good.send("GET /good HTTP/1.0\n\n");
  step(5000);
  EXPECT_EQ(requests_.texts, (std::vector<std::string>{"good "}));
  EXPECT_TRUE(good.closedSilently());
}

TEST_F(TcpIpServerTest, AThrowingListenerIsLoggedAndTheServerGoesOn) {
  requests_.throwNext = true;
  Client first(port_);
  first.send("GET /one HTTP/1.0\r\n\r\n");
  step(5000);
  Client second(port_);
  second.send("GET /two HTTP/1.0\r\n\r\n");
  step(5000);
  EXPECT_EQ(requests_.texts, (std::vector<std::string>{"one ", "two "}));
  std::vector<std::string> texts = logTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind("ERR Exception nolt::exception& e caught: src/gps/TcpIpServer.cc(", 0), 0u) << texts[0];
  EXPECT_NE(texts[0].find("message:'brastovel exception: listener failed'"), std::string::npos);
}

TEST_F(TcpIpServerTest, GarbageIsDroppedWithOneWarningAndTheNextClientServed) {
  struct Case {
    std::string bytes;
    bool closeAfter;
    std::string reason;
  };
  const Case cases[] = {
      {std::string("\x16\x03\x01\x02\xff\r\n\r\n"), false, "no GET line"},
      {std::string(8192, 'g'), false, "longer than 4095 bytes"},
      {"GET /" + std::string(300, 'a') + "\r\n\r\n", false, "request line longer than 255 characters"},
      {std::string("GET /x\0y HTTP/1.0\r\n\r\n", 21), false, "zero byte in the request"},
      {"POST /destination=1;2 HTTP/1.0\r\n\r\n", false, "no GET line"},
      {"GET /x HTTP/1.0\r\n", true, "client closed before the end of the request"},
      {"GET /destination=1;2 HTTP/1.1\r\nUser-Agent: Mozilla/5.0\r\n\r\n", false, "request from a web page"},
      {"GET /destination=1;2 HTTP/1.1\r\nHost: rebind.test:" + std::to_string(port_) + "\r\n\r\n", false,
       "Host is not this machine"},
  };
  size_t served = 0;
  for (const Case& c : cases) {
    Client bad(port_);
    bad.send(c.bytes);
    if (c.closeAfter) bad.close();
    Client good(port_);
    good.send(kValid);
    // The bad request is dropped as it is read and leaves the slot to the
    // good one.
    step(5000);
    EXPECT_EQ(requests_.texts.size(), ++served) << c.reason;
    if (!c.closeAfter) {
      EXPECT_TRUE(bad.closedSilently()) << c.reason;
    }
  }
  std::vector<std::string> want;
  for (const Case& c : cases) want.push_back("WRN TcpIpServer::readRequest - request dropped: " + c.reason);
  EXPECT_EQ(logTexts(), want);
}

TEST_F(TcpIpServerTest, SilentAndSlowClientsAreDroppedAfterASecond) {
  Client silent(port_);
  step(5000);
  for (int i = 0; i < 9; ++i) step(100);
  EXPECT_TRUE(logTexts().empty());
  step(100);
  EXPECT_EQ(logTexts(), (std::vector<std::string>{"WRN TcpIpServer::readRequest - request dropped: no complete "
                                                  "request within 1000 ms"}));
  EXPECT_TRUE(silent.closedSilently());

  Client slow(port_);
  step(5000);  // accepted, nothing sent yet
  step(300);
  for (int i = 0; i <= 10; ++i) {
    slow.send("G");
    step(100);
    EXPECT_EQ(logTexts().size(), i < 10 ? 1u : 2u) << i;
  }

  Client patient(port_);
  patient.send("GET /late");
  step(5000);
  for (int i = 0; i < 8; ++i) step(100);
  patient.send(" HTTP/1.0\r\n\r\n");
  step(100);
  EXPECT_EQ(requests_.texts, (std::vector<std::string>{"late "}));
  EXPECT_EQ(logTexts().size(), 2u);
}

// Clients that connect and send nothing, or connect and go, never keep a
// request out beyond the slot and the request limit: they are dropped
// without taking the slot, and at most 8 that sent nothing are held.
TEST_F(TcpIpServerTest, IdleAndVanishingClientsNeverKeepARequestOut) {
  struct Case {
    const char* what;
    int others;
    bool gone;  // the others close at once
  };
  for (const Case& c : {Case{"three idle", 3, false}, Case{"a hundred idle", 100, false},
                        Case{"a hundred that go", 100, true}}) {
    std::vector<std::unique_ptr<Client>> others;
    for (int i = 0; i < c.others; ++i) {
      others.push_back(std::make_unique<Client>(port_));
      ASSERT_TRUE(others.back()->connected) << c.what << " " << i;
      if (c.gone) others.back()->close();
    }
    const size_t before = requests_.texts.size();
    Client good(port_);
    good.send("GET /" + std::string(c.what).substr(2, 7) + " HTTP/1.0\r\n\r\n");
    uint32_t waited = 0;
    while (requests_.texts.size() == before && waited < tcp_ip::TcpIpServer::kAcceptPeriod +
                                                             tcp_ip::TcpIpServer::kRequestTimeLimit) {
      step(100);
      waited += 100;
    }
    ASSERT_EQ(requests_.texts.size(), before + 1) << c.what;
    EXPECT_EQ(requests_.texts.back(), std::string(c.what).substr(2, 7) + " ") << c.what;
    // The idle ones still held go within the request limit.
    for (int i = 0; i < 11; ++i) step(100);
  }
  // A hundred idle, eight of them held: 92 dropped, ten of them written
  // and the rest counted when the minute is over.
  const std::string kCrowded = "TcpIpServer::readRequest - request dropped: too many connections without a request";
  step(LogLimit::kMinute);
  size_t crowded = 0;
  for (const std::string& text : logTexts()) crowded += text == "WRN " + kCrowded;
  EXPECT_EQ(crowded, static_cast<size_t>(LogLimit::kLinesPerMinute));
  const std::vector<std::string> texts = logTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "WRN 82 more lines left out in the last minute: " + kCrowded),
            texts.end());
}

// A burst of bad requests is answered or closed on the look that reads
// it, never in turn for the slot: a good request among them is handed on
// at the first open slot, and the next one at the slot after.
TEST_F(TcpIpServerTest, BadRequestsNeverWaitForTheSlot) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string reply;  // empty: closed without a byte
  };
  const Case cases[] = {
      {"refused", "GET /bad HTTP/1.0\r\n\r\n", "HTTP/1.0 422 Unprocessable Entity\r\n\r\n"},
      {"with a Referer", "GET /destination=1;2 HTTP/1.1\r\nReferer: http://a/\r\n\r\n", ""},
      {"without a line break", std::string(5000, 'x'), ""},
  };
  constexpr int kBad = 40;
  for (const Case& c : cases) {
    const size_t before = requests_.texts.size();
    // Sent again for the next slot: nothing they did before counts.
    for (const char* text : {"first", "second"}) {
      std::vector<std::unique_ptr<Client>> bad;
      for (int i = 0; i < kBad; ++i) {
        bad.push_back(std::make_unique<Client>(port_));
        bad.back()->send(c.bytes);
      }
      Client good(port_);
      good.send("GET /" + std::string(text) + " HTTP/1.0\r\n\r\n");
      // The slot opens: its look takes the 32 connections the server may
      // hold and settles them, the next look, 100 ms later, the rest and
      // the good request.
      step(5000);
      step(100);
      ASSERT_EQ(requests_.texts.size(), before + (text[0] == 'f' ? 1 : 2)) << c.what;
      EXPECT_EQ(requests_.texts.back(), std::string(text) + " ") << c.what;
      for (std::unique_ptr<Client>& client : bad) EXPECT_EQ(client->reply(), c.reply) << c.what;
      step(4900);
    }
  }
}

// Refuses every text, writing its warning through the server's limit.
class LoggedRefusals : public tcp_ip::ATcpIpServer::ARequestEvent {
 public:
  explicit LoggedRefusals(tcp_ip::TcpIpServer& server) : server_(server) {}
  int refusal(const std::string& text) override {
    if (server_.requestLog().admit("refused")) logWarning(Logger::instance(), false, u"refused: %hs", text.c_str());
    return 404;
  }
  void onRequest(const std::string&) override {}

 private:
  tcp_ip::TcpIpServer& server_;
};

// A socket connected to `port` that has sent `bytes`; closed with a reset
// so that thousands of them leave no port waiting behind.
int rawClient(uint16_t port, const std::string& bytes) {
  bool connected = false;
  const int socket = loopbackSocket(port, connected);
  EXPECT_TRUE(connected);
  linger reset{1, 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  if (!bytes.empty()) {
    EXPECT_EQ(::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  return socket;
}

// Of each kind of per-request warning, at most ten a minute are written and
// one line counts the rest, however many requests come.
TEST_F(TcpIpServerTest, FloodsAddFewLogLinesAMinute) {
  LoggedRefusals refusals(server_);
  server_.setListener(&refusals);
  constexpr int kEach = 10000;
  constexpr int kBatch = 50;
  // Each batch is taken by the look at the slot and those that follow it
  // every 100 ms while connections wait.
  constexpr uint32_t kBatchTime = tcp_ip::TcpIpServer::kAcceptPeriod;
  uint32_t elapsed = 0;
  uint32_t total = 0;
  for (int sent = 0; sent < kEach; sent += kBatch) {
    std::vector<int> refused;
    for (int i = 0; i < kBatch; ++i) {
      ::close(rawClient(port_, ""));
      refused.push_back(rawClient(port_, "GET /x" + std::to_string(sent + i) + " HTTP/1.0\r\n\r\n"));
    }
    // Until every refusal is answered, at most a slot and the looks after.
    elapsed = 0;
    for (size_t answered = 0; answered < refused.size() && elapsed < kBatchTime + 1000; elapsed += 100) {
      step(100);
      char reply[64];
      while (answered < refused.size() && ::recv(refused[answered], reply, sizeof reply, MSG_PEEK | MSG_DONTWAIT) > 0) {
        ++answered;
      }
    }
    total += elapsed;
    for (int socket : refused) {
      char reply[64];
      EXPECT_GT(::recv(socket, reply, sizeof reply, MSG_DONTWAIT), 0);
      ::close(socket);
    }
  }
  step(LogLimit::kMinute);
  const uint32_t minutes = (total + LogLimit::kMinute) / LogLimit::kMinute + 1;

  // Every refusal is written or counted; connections that went before they
  // were read are dropped as closed early (some may never be accepted).
  const std::string kClosed = "TcpIpServer::readRequest - request dropped: client closed before the end of the request";
  int refusedLines = 0;
  int closedLines = 0;
  int refusedCounted = 0;
  const std::vector<std::string> texts = logTexts();
  for (const std::string& text : texts) {
    const size_t more = text.find(" more lines left out in the last minute: ");
    if (more != std::string::npos) {
      if (text.substr(more + 41) == "refused") refusedCounted += std::stoi(text.substr(4, more - 4));
      continue;
    }
    refusedLines += text.rfind("WRN refused: ", 0) == 0;
    closedLines += text == "WRN " + kClosed;
  }
  EXPECT_EQ(refusedLines + refusedCounted, kEach);
  EXPECT_GE(refusedLines, 1);
  EXPECT_GE(closedLines, 1);
  const size_t bound = 2 * minutes * (LogLimit::kLinesPerMinute + 1);
  EXPECT_LE(texts.size(), bound) << "over " << minutes << " minutes";
}

int openDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

TEST_F(TcpIpServerTest, FloodOfRequestsAndRestart) {
  const int descriptors = openDescriptors();
  const int users = platform::socketLibraryUsers();
  const int kRequests = 1000;
  for (int i = 0; i < kRequests; ++i) {
    Client client(port_);
    client.send("GET /cmd" + std::to_string(i) + " HTTP/1.0\r\n\r\n");
    step(5000);
    ASSERT_EQ(requests_.texts.size(), static_cast<size_t>(i + 1));
    ASSERT_EQ(requests_.texts.back(), "cmd" + std::to_string(i) + " ");
  }
  EXPECT_TRUE(logTexts().empty());
  EXPECT_EQ(openDescriptors(), descriptors);
  EXPECT_EQ(platform::socketLibraryUsers(), users);
  EXPECT_TRUE(server_.isListening());

  server_.stop();
  EXPECT_FALSE(Client(port_).connected);
  EXPECT_TRUE(server_.start("127.0.0.1", port_));
  {
    tcp_ip::TcpIpServer other;
    ASSERT_TRUE(other.start("127.0.0.1", 0));
    uint16_t otherPort = other.localPort();
    EXPECT_TRUE(Client(otherPort).connected);
    // `other` ends here; afterwards nothing listens on its port.
    port_ = otherPort;
  }
  EXPECT_FALSE(Client(port_).connected);
}

TEST_F(TcpIpServerTest, StartRefusesWhatItCannotBindExactly) {
  tcp_ip::TcpIpServer other;
  EXPECT_FALSE(other.start("127.0.0.1", port_));
  EXPECT_FALSE(other.isListening());
  std::vector<std::string> want{"WRN TcpIpServer::start - cannot listen on 127.0.0.1:" + std::to_string(port_)};
  for (const char* address : {"localhost", "", "1.2.3", "256.0.0.1", "127.0.0.1 "}) {
    EXPECT_FALSE(other.start(address, 0)) << address;
    want.push_back(std::string("WRN TcpIpServer::start - '") + address + "' is not a dotted IPv4 address");
  }
  for (int port : {-1, 65536}) {
    EXPECT_FALSE(other.start("127.0.0.1", port));
    want.push_back("WRN TcpIpServer::start - port " + std::to_string(port) + " out of range");
  }
  EXPECT_EQ(logTexts(), want);
  EXPECT_FALSE(other.isListening());
}

}  // namespace
