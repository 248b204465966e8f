#include "foundation/settings/abandoned_saves.h"

#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

using testsupport::wide;
using testsupport::writeFile;

// A process id that no process has any more.
pid_t endedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  EXPECT_EQ(waitpid(child, nullptr, 0), child);
  return child;
}

// A temporary is removed only when it is an atomic replacement's, it was
// abandoned (its process has ended, it is this process's own, or it is
// older than the boot), it belongs to an XML document or the document type,
// and that document is sound; otherwise it may be a save still running,
// someone else's file, or the only whole copy of a damaged document.
TEST(AbandonedSavesTest, RemovesOnlyEndedSavesBesideSoundDocuments) {
  testsupport::TempDir dir;
  const std::string ended = std::to_string(endedProcess());
  const std::string own = std::to_string(getpid());
  const std::string living = std::to_string(getppid());
  writeFile(dir.file("settings.xml"), "<settings/>");
  writeFile(dir.file("veh.dtd"), "<!ELEMENT vehicles ANY>");
  writeFile(dir.file("vehicles.xml"), "<vehicles><");
  writeFile(dir.file("last_pts.nn2.xml"), "<points/>");
  const std::string beforeBoot = "last_pts.nn2.xml.tmp" + living + "-7-0000abcd";
  const std::string removed[] = {"settings.xml.tmp" + ended + "-0-0000abcd",
                                 "last_pts.nn2.xml.tmp" + ended + "-12-deadbeef",
                                 "settings.xml.tmp" + own + "-6-0000abcd",  // this process's own
                                 "veh.dtd.tmp" + ended + "-8-0000abcd", beforeBoot};
  const std::string kept[] = {
      "settings.xml.tmp" + living + "-1-0000abcd",   // a save still running
      "vehicles.xml.tmp" + ended + "-2-0000abcd",    // beside a damaged document
      "odometer.xml.tmp" + ended + "-3-0000abcd",    // beside no document
      "settings.xml.tmp" + ended + "-4-0000abcdx",   // not our pattern
      "settings.xml.tmpx",                           // not our pattern
      "group.ttr.tmp" + ended + "-5-0000abcd",       // not an XML document's
      "other.dtd.tmp" + ended + "-9-0000abcd",       // beside no document type
  };
  for (const std::string& name : removed) writeFile(dir.file(name), "<sett");
  for (const std::string& name : kept) writeFile(dir.file(name), "<sett");
  // Written in 1980: the pid it names is another process's since the boot.
  const utimbuf old{315532800, 315532800};
  ASSERT_EQ(utime(dir.file(beforeBoot).c_str(), &old), 0);
  testsupport::LogFileCapture log(dir);

  beacon::removeAbandonedSaves(wide(dir.path() + "/"));

  for (const std::string& name : removed) EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  EXPECT_EQ(log.count("INF "), 8u) << log.text();
  EXPECT_EQ(log.count("Removed '"), 5u) << log.text();
  EXPECT_EQ(log.count("vehicles.xml' cannot be read"), 1u) << log.text();
}

}  // namespace
