// Three sentences of one fix as a receiver sends them, checksums and line
// ends included: the decoder and source tests' common input.
#ifndef AMBREL_TESTS_GPS_NMEA_SENTENCES_H_
#define AMBREL_TESTS_GPS_NMEA_SENTENCES_H_

#include <string>

namespace gpstest {

inline const std::string kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
inline const std::string kRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
inline const std::string kVtg = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n";

}  // namespace gpstest

#endif  // AMBREL_TESTS_GPS_NMEA_SENTENCES_H_
