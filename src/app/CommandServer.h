// The application's side of the command server: starts it on the
// configured address and port, refuses the texts the application's command
// entry refuses (answered with a 4xx status), and passes every other request
// text, unchanged, to the command entry. The warnings of refused texts go
// through the server's limit on per-request warnings. The command runs in a tick of its
// own timer just after the server's tick, never inside it: whatever the
// command shows (a message, a progress bar) cannot hold the server.
#ifndef AMBREL_APP_COMMAND_SERVER_H_
#define AMBREL_APP_COMMAND_SERVER_H_

#include <deque>
#include <memory>
#include <string>

#include "foundation/utility/timer.h"
#include "gps/TcpIpServer.h"

namespace korvane {

// Where the server listens unless the "tcpserver" option names another
// address or port.
constexpr char kDefaultCommandAddress[] = "127.0.0.1";
constexpr int kDefaultCommandPort = 4242;

// The application's command entry (name=value texts).
class ACommandTarget {
 public:
  virtual ~ACommandTarget() = default;
  // 0 when the command may be applied, else the HTTP status it is refused
  // with. Decides without changing anything; its warnings go through `log`.
  virtual int commandRefusal(const std::string& /*text*/, LogLimit& /*log*/) { return 0; }
  virtual void applyCommand(const std::string& text) = 0;
};

class TcpIpServer {
 public:
  // The period of the timer that applies accepted commands.
  static constexpr uint32_t kApplyDelay = 10;

  // Starts listening at once; a failed start is logged by the server, which
  // then stays idle. The target must outlive the server.
  TcpIpServer(const std::string& address, int port, ACommandTarget& target);
  virtual ~TcpIpServer();
  TcpIpServer(const TcpIpServer&) = delete;
  TcpIpServer& operator=(const TcpIpServer&) = delete;

  tcp_ip::TcpIpServer& server() { return *server_; }

 private:
  class RequestEvent : public tcp_ip::ATcpIpServer::ARequestEvent {
   public:
    explicit RequestEvent(TcpIpServer& owner) : owner_(owner) {}
    int refusal(const std::string& text) override {
      return owner_.target_.commandRefusal(text, owner_.server_->requestLog());
    }
    void onRequest(const std::string& text) override;

   private:
    TcpIpServer& owner_;
  };
  class ApplyTick : public utility::ATickEvent {
   public:
    explicit ApplyTick(TcpIpServer& owner) : owner_(owner) {}
    void tick() override;

   private:
    TcpIpServer& owner_;
  };

  ACommandTarget& target_;
  std::deque<std::string> pending_;
  std::unique_ptr<utility::Timer> applyTimer_;
  ApplyTick applyTick_{*this};
  std::unique_ptr<tcp_ip::TcpIpServer> server_;
  RequestEvent requestEvent_{*this};
};

}  // namespace korvane

#endif  // AMBREL_APP_COMMAND_SERVER_H_
