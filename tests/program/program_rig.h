// The application object in a test's own process, over the sample atlas:
// a headless display, per-user folders and a registry of its own, and a
// manual clock installed before the application is built.
#ifndef AMBREL_TESTS_PROGRAM_PROGRAM_RIG_H_
#define AMBREL_TESTS_PROGRAM_PROGRAM_RIG_H_

#include <sys/stat.h>

#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Aurora.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "app/Sprite.h"
#include "foundation/registry_settings.h"
#include "platform_gui/display.h"
#include "platform_gui/surface.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "program/KorvaneApplication.h"
#include "support/test_support.h"

namespace apptest {

inline const std::string kSample = AMBREL_SAMPLE_DIR;

// The road graph's attribute bits that close a road in both directions, as
// an avoided road is closed.
constexpr uint32_t kClosedBothWays = 0x30000;

inline std::string sampleSettings(bool warnDrivers) {
  std::string text = testsupport::readFile(kSample + "/settings_def.xml");
  if (!warnDrivers) text.replace(text.find("</APP>"), 0, "<warn_drivers>no</warn_drivers>");
  return text;
}

// The process around the application: the environment it reads, the
// display started and the clock installed before it is built.
class ProgramProcess {
 public:
  explicit ProgramProcess(const std::string& atlas) {
    mkdir(folder.file("runtime").c_str(), 0700);
    testsupport::writeFile(folder.file("registry.ini"), "[SOFTWARE\\Brastovel\\Set\\glenmoor_7]\nAtlas=" + atlas +
                                                            "\nmaps=allmaps\nmajor_ver=7\nminor_ver=1\n");
    setenv("AMBREL_REGISTRY_FILE", folder.file("registry.ini").c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.file("runtime").c_str(), 1);
    setenv("AMBREL_VIDEO", "headless", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    korvane::initScreenSize();
    RegistrySettings::instance().identifier = korvane::kProgramIdentifier;
    platform::startDisplay();
  }
  // An application closed in this process leaves its quit message, which
  // would end the next test's modal loops at once.
  ~ProgramProcess() {
    platform::Message m;
    while (platform::peekMessage(m)) platform::dispatchMessage(m);
    platform::setMessageBoxHandler({});
  }

  std::string userFile(const std::string& name) const { return folder.file("config/Ambrel/7.1/" + name); }
  void writeUserSettings(const std::string& text) const {
    testsupport::runCommand("mkdir -p " + testsupport::shellQuote(folder.file("config/Ambrel/7.1")));
    testsupport::writeFile(userFile("settings.xml"), text);
  }

  testsupport::TempDir folder;
  testsupport::ScopedManualClock clock;
};

// The application counting the map refreshes it asks for.
class RefreshCountingProgram : public korvane::KorvaneApplication {
 public:
  using KorvaneApplication::KorvaneApplication;
  void refreshMap() override {
    ++refreshes;
    KorvaneApplication::refreshMap();
  }

  int refreshes = 0;
};

// The map sprite's pixels, row by row.
inline std::vector<uint16_t> mapPicture(korvane::KorvaneApplication& application) {
  for (const auto& sprite : application.context().aurora()->sprites()) {
    if (sprite->eventMode() != 243) continue;
    const platform::Surface& surface = sprite->surface();
    std::vector<uint16_t> pixels;
    for (int y = 0; y < surface.height(); ++y) {
      for (int x = 0; x < surface.width(); ++x) pixels.push_back(surface.pixel(x, y));
    }
    return pixels;
  }
  return {};
}

}  // namespace apptest

#endif  // AMBREL_TESTS_PROGRAM_PROGRAM_RIG_H_
