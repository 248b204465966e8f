/*
 * Checks that the first ApplicationMutex made for a name reports no other instance, and that a
 * later one reports the holder, whether it lives in the same process or another. The tests steer
 * the lock file's place through environment variables, so each scoped variable must be set before
 * the mutex or tool that reads it starts. The flock command and the developer tool then look at
 * the same file from separate processes.
 */
#include "foundation/synchronization/application_mutex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file_io.h"
#include "platform/instance_lock.h"
#include "support/test_support.h"
#include "tracking/scoped_variable.h"

namespace {

using synchronization::ApplicationMutex;
using testsupport::runCommand;
using testsupport::shellQuote;

// Points $XDG_RUNTIME_DIR at a fresh folder for the life of the object.
class ScopedRuntimeDir {
 public:
  ScopedRuntimeDir() {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (old != nullptr) old_ = old;
    hadOld_ = old != nullptr;
    setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  }
  ~ScopedRuntimeDir() {
    // An unset variable and an empty one are told apart, so the caller's environment comes back
    // exactly.
    if (hadOld_) {
      setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  const testsupport::TempDir& dir() const { return dir_; }

 private:
  testsupport::TempDir dir_;
  std::string old_;
  bool hadOld_ = false;
};

bool another(ApplicationMutex& mutex) {
  return mutex.anotherInstance(true, u"KorvaneMainWndCls", u"Ambrel");
}

TEST(ApplicationMutexTest, TheLockFileIsInTheRuntimeFolderElseAPrivateFolderOfTheTemporaryFolder) {
  ScopedRuntimeDir runtime;
  EXPECT_EQ(platform::InstanceLock::pathFor("Ambrel"), runtime.dir().file("Ambrel.lock"));
  unsetenv("XDG_RUNTIME_DIR");
  std::string folder = platform::temporaryFolder();
  if (folder.back() != '/') folder.push_back('/');
  folder += "ambrel-" + std::to_string(getuid()) + "/";
  EXPECT_EQ(platform::InstanceLock::pathFor("Ambrel"), folder + "Ambrel.lock");
}

// A runtime folder refused (the temporary folder's own one open to others)
// or taking no file (a folder that does not exist): the lock moves to the
// application-data folder, and a second holder still sees the first.
TEST(ApplicationMutexTest, ARefusedRuntimeFolderStillKeepsASecondInstanceOut) {
  testsupport::TempDir config;
  testsupport::TempDir temporary;
  testsupport::ScopedVariable configHome("XDG_CONFIG_HOME", config.path().c_str());
  testsupport::ScopedVariable tmpdir("TMPDIR", temporary.path().c_str());
  const std::string openToOthers = temporary.file("ambrel-" + std::to_string(getuid()));
  ASSERT_EQ(mkdir(openToOthers.c_str(), 0700), 0);
  // A separate chmod is needed because the umask would strip bits from a mode given to mkdir.
  ASSERT_EQ(chmod(openToOthers.c_str(), 0777), 0);
  const std::string missing = temporary.file("missing");
  // The cast gives both list elements one type. Each turn destroys its two mutexes, so the next
  // one starts with the lock free.
  for (const char* runtime : {static_cast<const char*>(nullptr), missing.c_str()}) {
    testsupport::ScopedVariable runtimeDir("XDG_RUNTIME_DIR", runtime);
    ApplicationMutex first("Ambrel");
    EXPECT_FALSE(another(first)) << (runtime != nullptr ? runtime : "no XDG_RUNTIME_DIR");
    ApplicationMutex second("Ambrel");
    EXPECT_TRUE(another(second)) << (runtime != nullptr ? runtime : "no XDG_RUNTIME_DIR");
    // With -n flock fails at once instead of waiting, so a non-zero exit shows that the lock is
    // held on the file in the configuration folder.
    EXPECT_NE(runCommand("flock -n " + shellQuote(config.file("Ambrel.lock")) + " true").exitCode, 0);
  }
}

TEST(ApplicationMutexTest, ASecondHolderInTheSameProcessSeesTheFirst) {
  ScopedRuntimeDir runtime;
  std::string flockFree = "flock -n " + shellQuote(runtime.dir().file("Ambrel.lock")) + " true";
  {
    ApplicationMutex first("Ambrel");
    EXPECT_FALSE(another(first));
    ApplicationMutex second("Ambrel");
    EXPECT_TRUE(another(second));
    EXPECT_NE(runCommand(flockFree).exitCode, 0) << "util-linux flock saw the lock free";
  }
  // Both mutexes went out of scope with the block, so the file can be locked again although it may
  // still exist.
  EXPECT_EQ(runCommand(flockFree).exitCode, 0) << "the lock outlived its holder";
  ApplicationMutex again("Ambrel");
  EXPECT_FALSE(another(again));
}

TEST(ApplicationMutexTest, AnotherProcessHoldingTheLockIsSeenFromTheShell) {
  ScopedRuntimeDir runtime;
  const std::string tool = shellQuote(AMBREL_DEV_TOOL);
  // The holder keeps the lock until its standard input closes (pclose).
  const std::string holderOutput = runtime.dir().file("holder.txt");
  // The pipe is the holder's standard input, so its output has to go through a file.
  FILE* holder =
      popen((tool + " instance --hold-until-eof > " + shellQuote(holderOutput)).c_str(), "w");
  ASSERT_NE(holder, nullptr);
  // Waits at most 3000 times 10 ms, about 30 seconds, for the holder to report; starting the
  // second instance earlier would race with it.
  for (int i = 0; i < 3000 && testsupport::readFile(holderOutput).empty(); ++i) usleep(10000);
  EXPECT_EQ(testsupport::readFile(holderOutput), "another=0\n");  // it holds the lock now

  testsupport::CommandResult second = runCommand(tool + " instance");
  EXPECT_EQ(second.output, "another=1\n");
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_NE(
      runCommand("flock -n " + shellQuote(runtime.dir().file("Ambrel.lock")) + " true").exitCode,
      0);

  // Closing the pipe ends the holder's input, and pclose waits for its exit, so the next run finds
  // the lock free.
  EXPECT_EQ(pclose(holder), 0);
  EXPECT_EQ(runCommand(tool + " instance").output, "another=0\n");
  EXPECT_EQ(runCommand(tool + " instance --hold x").exitCode, 2);
}

}  // namespace
