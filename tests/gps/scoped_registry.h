// Points the registry at a file of the test's own for the life of the
// object, restoring the previous setting afterwards.
#ifndef AMBREL_TESTS_GPS_SCOPED_REGISTRY_H_
#define AMBREL_TESTS_GPS_SCOPED_REGISTRY_H_

#include <cstdlib>
#include <string>

namespace gpstest {

class ScopedRegistry {
 public:
  ScopedRegistry() {
    const char* old = std::getenv("AMBREL_REGISTRY_FILE");
    if (old != nullptr) old_ = old;
  }
  ~ScopedRegistry() {
    if (old_.empty()) {
      unsetenv("AMBREL_REGISTRY_FILE");
    } else {
      setenv("AMBREL_REGISTRY_FILE", old_.c_str(), 1);
    }
  }
  ScopedRegistry(const ScopedRegistry&) = delete;
  ScopedRegistry& operator=(const ScopedRegistry&) = delete;

  void use(const std::string& path) { setenv("AMBREL_REGISTRY_FILE", path.c_str(), 1); }

 private:
  std::string old_;
};

}  // namespace gpstest

#endif  // AMBREL_TESTS_GPS_SCOPED_REGISTRY_H_
