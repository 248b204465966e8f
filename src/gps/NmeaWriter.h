// The NMEA recording: every dispatched fix written back as GGA, RMC or VTG
// sentences of the talker GP, which the NMEA decoder reads back.
#ifndef AMBREL_GPS_NMEA_WRITER_H_
#define AMBREL_GPS_NMEA_WRITER_H_

#include <string>

#include "foundation/filedriver/file_stream_writer.h"

struct GpsFixRecord;

class NmeaWriter {
 public:
  // Creates (or truncates) the file for writing; throws nolt::exception
  // when it cannot be opened.
  explicit NmeaWriter(const std::u16string& path);
  // Writes out the buffered sentences and closes the file.
  ~NmeaWriter();
  NmeaWriter(const NmeaWriter&) = delete;
  NmeaWriter& operator=(const NmeaWriter&) = delete;

  // Zero to two sentences, each ending in CR LF: with a time, GGA (position,
  // satellites or altitude present) and/or RMC (position, speed, course or
  // date present); without an RMC, a VTG when speed or course is present.
  // Absent fields are left empty.
  static std::string buildSentences(const GpsFixRecord& fix);

  filedriver::FileStreamWriter& stream() { return stream_; }

 private:
  filedriver::FileStreamWriter stream_;
};

#endif  // AMBREL_GPS_NMEA_WRITER_H_
