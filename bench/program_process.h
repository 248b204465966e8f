// The environment the application reads, made for a benchmark's process:
// the program then runs in this process as it runs on its own, headless.
#ifndef AMBREL_BENCH_PROGRAM_PROCESS_H_
#define AMBREL_BENCH_PROGRAM_PROCESS_H_

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/ScreenMetrics.h"
#include "foundation/registry_settings.h"
#include "platform_gui/display.h"
#include "program/KorvaneApplication.h"

namespace benchsupport {

// Makes a fresh folder below /tmp with the runtime and per-user folders and
// a registry naming the sample atlas (all maps), points the program's
// environment at them (no display, no sound), and starts the display.
// Answers the per-user folder. Once per process: the display is the
// process's.
inline std::string startProgramProcess() {
  char pattern[] = "/tmp/ambrel_bench_XXXXXX";
  const std::string base = mkdtemp(pattern);
  const std::string user = base + "/config/Ambrel/7.1";
  for (const std::string& folder : {base + "/runtime", base + "/config", base + "/config/Ambrel", user}) {
    mkdir(folder.c_str(), 0700);
  }
  std::ofstream(base + "/registry.ini", std::ios::binary)
      << "[SOFTWARE\\Brastovel\\Set\\glenmoor_7]\nAtlas=" << AMBREL_SAMPLE_DIR
      << "/atlas.xml\nmaps=allmaps\nmajor_ver=7\nminor_ver=1\n";
  setenv("AMBREL_REGISTRY_FILE", (base + "/registry.ini").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
  setenv("AMBREL_VIDEO", "headless", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  korvane::initScreenSize();
  RegistrySettings::instance().identifier = korvane::kProgramIdentifier;
  platform::startDisplay();
  return user;
}

}  // namespace benchsupport

#endif  // AMBREL_BENCH_PROGRAM_PROCESS_H_
