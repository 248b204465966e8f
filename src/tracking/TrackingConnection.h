// What a tracking client needs to reach the tracking server: the TCP
// device's open parameters and the login. The password bytes are the
// stored, transformed form the server expects; they live only in memory and
// on the wire, so nothing logs, reports or prints them.
#ifndef AMBREL_TRACKING_TRACKING_CONNECTION_H_
#define AMBREL_TRACKING_TRACKING_CONNECTION_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tracking {

struct TrackingConnection {
  // The TCP device's open mode; always 0 (client).
  uint32_t mode = 0;
  std::string host;
  uint32_t port = 0;
  std::string userName;
  std::vector<uint8_t> password;
};

}  // namespace tracking

#endif  // AMBREL_TRACKING_TRACKING_CONNECTION_H_
