// The NMEA 0183 decoder: GGA, RMC and VTG sentences of the talkers GP, GN,
// GL, GA, GB and GQ become one merged fix per call. A sentence runs from
// its '$' to a LF (receivers end lines with CR LF or LF alone). Sentences
// are read in upper case; a "*hh" checksum, when present, must match. A
// time or date that no clock shows refuses the sentence; an altitude,
// speed or course beyond its 16-bit field, or a negative speed, is absent.
#ifndef AMBREL_GPS_NMEA_DECODER_H_
#define AMBREL_GPS_NMEA_DECODER_H_

#include <string>
#include <string_view>

#include "gps/Decoder.h"
#include "gps_core/GpsFixRecord.h"

namespace protocol {

class NmeaDecoder : public ADecoder {
 public:
  explicit NmeaDecoder(bool checkChecksum);

  std::string protocolName() const override { return "NMEA"; }
  // Answers the address of the merged fix of every sentence decoded in this
  // call, or null when none was. While allSentences is off the call ends
  // after the first decoded sentence.
  const void* decode(const unsigned char* buffer, uint32_t length, RangeList& ranges,
                     uint32_t& doneOffset) override;

  void setAllSentences(bool all) { allSentences_ = all; }
  bool allSentences() const { return allSentences_; }

  // Parses one upper-case sentence from its '$' (CR LF may follow) into
  // `fix`, which the caller has cleared; false when it is rejected.
  static bool parseSentence(std::string_view sentence, GpsFixRecord& fix);
  // True when the sentence has no '*', or the number after its first '*'
  // equals the XOR of the bytes between '$' and '*' read as a signed byte.
  static bool checksumPasses(std::string_view sentence);

 private:
  bool checkChecksum_;
  bool allSentences_ = true;
  std::string sentence_;
  GpsFixRecord result_;
};

}  // namespace protocol

#endif  // AMBREL_GPS_NMEA_DECODER_H_
