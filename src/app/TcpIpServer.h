// The application's side of the command server: starts it on the
// configured address and port and passes every request text, unchanged, to
// the application's command entry.
#ifndef AMBREL_APP_TCP_IP_SERVER_H_
#define AMBREL_APP_TCP_IP_SERVER_H_

#include <memory>
#include <string>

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
  virtual void applyCommand(const std::string& text) = 0;
};

class TcpIpServer {
 public:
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
    explicit RequestEvent(ACommandTarget& target) : target_(target) {}
    void onRequest(const std::string& text) override { target_.applyCommand(text); }

   private:
    ACommandTarget& target_;
  };

  std::unique_ptr<tcp_ip::TcpIpServer> server_;
  RequestEvent requestEvent_;
};

}  // namespace korvane

#endif  // AMBREL_APP_TCP_IP_SERVER_H_
