#include "app/CommandServer.h"

#include <exception>

#include "foundation/site_log.h"

namespace korvane {

TcpIpServer::TcpIpServer(const std::string& address, int port, ACommandTarget& target)
    : target_(target), applyTimer_(utility::Timer::create()), server_(tcp_ip::createTcpIpServer()) {
  applyTimer_->setTickEvent(&applyTick_);
  server_->setListener(&requestEvent_);
  server_->start(address, port);
}

TcpIpServer::~TcpIpServer() {
  // The server first: no request may arrive once the timer is gone.
  server_.reset();
  applyTimer_.reset();
}

void TcpIpServer::RequestEvent::onRequest(const std::string& text) {
  owner_.pending_.push_back(text);
  owner_.applyTimer_->start(kApplyDelay);
}

void TcpIpServer::ApplyTick::tick() {
  owner_.applyTimer_->stop();
  // A command that runs a nested loop (a message) lets the server take more
  // meanwhile; they are applied from that loop by this timer's next tick.
  while (!owner_.pending_.empty()) {
    const std::string text = std::move(owner_.pending_.front());
    owner_.pending_.pop_front();
    try {
      owner_.target_.applyCommand(text);
    } catch (const std::exception& e) {
      NOLT_LOG_CAUGHT("const std::exception& e", e.what());
    }
  }
}

}  // namespace korvane
