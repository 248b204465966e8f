/*
 * Creates the command server and sets its listener before starting it, so even the first request
 * reaches the target.
 */
#include "app/TcpIpServer.h"

namespace korvane {

TcpIpServer::TcpIpServer(const std::string& address, int port, ACommandTarget& target)
    : server_(tcp_ip::createTcpIpServer()), requestEvent_(target) {
  server_->setListener(&requestEvent_);
  server_->start(address, port);
}

TcpIpServer::~TcpIpServer() = default;

}  // namespace korvane
