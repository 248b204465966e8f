// The NMEA recording: every dispatched fix written back as GGA, RMC or VTG
// sentences of the talker GP, which the NMEA decoder reads back.
#ifndef AMBREL_GPS_NMEA_WRITER_H_
#define AMBREL_GPS_NMEA_WRITER_H_

#include <string>

#include "foundation/filedriver/file_stream_writer.h"

struct GpsFixRecord;

class NmeaWriter {
 public:
  // Creates a new file at `path` for writing. A recording never replaces a
  // file: where the name is taken, the first free one of "<stem>-2<ext>",
  // "<stem>-3<ext>", ... is used instead (the extension being what follows
  // the file name's last "."). Throws nolt::exception when no file can be
  // created.
  explicit NmeaWriter(const std::u16string& path);
  // Writes out the buffered sentences and closes the file.
  ~NmeaWriter();
  NmeaWriter(const NmeaWriter&) = delete;
  NmeaWriter& operator=(const NmeaWriter&) = delete;

  // Zero to two sentences, each ending in CR LF: with a time or a position,
  // GGA (position, satellites or altitude present) and/or RMC (position,
  // speed, course or date present); without an RMC, a VTG when speed or
  // course is present. Absent fields, the time included, are left empty.
  static std::string buildSentences(const GpsFixRecord& fix);

  // Appends one fix's sentences and writes them out at once, so that every
  // fix written so far is in the file whatever ends the run. False when
  // they could not be written: failure() then words the system's reason.
  bool writeFix(const std::string& sentences);
  const std::u16string& failure() const { return failure_; }
  // The file written.
  const std::u16string& path() const { return path_; }

 private:
  std::u16string path_;
  std::u16string failure_;
  filedriver::FileStreamWriter stream_;
};

#endif  // AMBREL_GPS_NMEA_WRITER_H_
