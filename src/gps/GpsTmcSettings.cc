/*
 * Turns the settings document into the values the hub builds its sources from. The GPS part is
 * filled on every read, while TMC takes one of three shapes: nothing, extra fields on the GPS
 * source, or a SourceSettings of its own.
 */
#include "gps/GpsTmcSettings.h"

#include <new>

#include "foundation/number_text.h"
#include "foundation/settings/r_operator.h"

namespace gpstmc {

int tmcModeOfText(const std::u16string& text) {
  static const std::pair<const char16_t*, int> kModes[] = {
      {u"none", SourceSettings::kTmcNone}, {u"btt100", SourceSettings::kTmcGsatBtt},
      {u"gns", SourceSettings::kTmcLibrary}, {u"gsat", SourceSettings::kTmcGsat},
      {u"opentmc", SourceSettings::kTmcOpenTmc}, {u"file", SourceSettings::kTmcFile},
      {u"navilock", SourceSettings::kTmcNavilock},
  };
  for (const auto& [name, mode] : kModes) {
    if (text == name) return mode;
  }
  // A differently cased text such as "GNS" also ends here, and the reader below then sets up no
  // TMC.
  return SourceSettings::kTmcNone;
}

GpsTmcSettings readGpsTmcSettings(const beacon::Doc& doc) {
  const beacon::ROperator s(doc, u"/");
  const std::nothrow_t& quiet = std::nothrow;
  GpsTmcSettings out;
  out.gps.port = s.getInt(u"/GPS/serial/port", 1, quiet);
  out.gps.speed = s.getInt(u"/GPS/serial/speed", 4800, quiet);
  out.gps.gps = 1;
  out.replaySpeed = s.getInt(u"/GPS/acceleratereplay", 0, quiet);

  int mode = tmcModeOfText(s.getStringOr(u"/TMC/mode", u"none", quiet));
  if (mode == SourceSettings::kTmcFile) {
    out.tmc = std::make_unique<SourceSettings>();
    out.tmc->tmcMode = mode;
    out.tmc->path = s.getStringOr(u"/TMC/replay_path", u"my.tmc", quiet);
  } else if (mode != SourceSettings::kTmcNone) {
    // With use_gps on, the carrier stays the GPS source and out.tmc stays null; otherwise it moves
    // to a new object with its own port and speed.
    SourceSettings* carrier = &out.gps;
    if (!nolt::parseYesNo(s.getStringOr(u"/TMC/device/use_gps", u"no", quiet))) {
      out.tmc = std::make_unique<SourceSettings>();
      carrier = out.tmc.get();
      carrier->port = s.getInt(u"/TMC/device/port", 1, quiet);
      carrier->speed = s.getInt(u"/TMC/device/speed", 38400, quiet);
      carrier->gps = 0;
    }
    carrier->tmcMode = mode;
    carrier->frequency = s.getInt(u"/TMC/frequency", 0, quiet);
    carrier->path = s.getStringOr(u"/TMC/record_path", u"", quiet);
  }

  out.autosave = nolt::parseYesNo(s.getStringOr(u"/GPS/autosave", u"no", quiet));
  if (out.autosave) {
    out.autosaveDirectory = s.getStringOr(u"/GPS/autosave_dir", u"vhl", quiet);
    // The empty test must come first, as back() on an empty string is undefined. "vhl" becomes
    // "vhl\" and "logs/" is kept.
    if (out.autosaveDirectory.empty() ||
        (out.autosaveDirectory.back() != u'\\' && out.autosaveDirectory.back() != u'/')) {
      out.autosaveDirectory += u'\\';
    }
  }
  return out;
}

}  // namespace gpstmc
