// An environment variable set (unset for null) for the life of the object.
#ifndef AMBREL_TESTS_TRACKING_SCOPED_VARIABLE_H_
#define AMBREL_TESTS_TRACKING_SCOPED_VARIABLE_H_

#include <cstdlib>
#include <string>

namespace testsupport {

class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) old_ = old;
    hadOld_ = old != nullptr;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (hadOld_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_TRACKING_SCOPED_VARIABLE_H_
