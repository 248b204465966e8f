// The named single-instance mutex of the application. The program builds one
// in a static initialiser (name "Ambrel"); the entry point then asks
// anotherInstance and ends when another instance runs.
#ifndef AMBREL_FOUNDATION_SYNCHRONIZATION_APPLICATION_MUTEX_H_
#define AMBREL_FOUNDATION_SYNCHRONIZATION_APPLICATION_MUTEX_H_

#include <memory>
#include <string>
#include <string_view>

namespace platform {
class InstanceLock;
}

namespace synchronization {

class AnApplicationMutex {
 public:
  virtual ~AnApplicationMutex() = default;
  virtual bool anotherInstance(bool bringToFront, std::u16string_view windowClass,
                               std::u16string_view windowTitle) = 0;
};

class ApplicationMutex : public AnApplicationMutex {
 public:
  // Takes the process-wide lock `name` (ASCII); notes whether another
  // process already held it. The lock is kept until destruction.
  explicit ApplicationMutex(std::string_view name);
  ~ApplicationMutex() override;
  ApplicationMutex(const ApplicationMutex&) = delete;
  ApplicationMutex& operator=(const ApplicationMutex&) = delete;

  // True when another process held the lock at construction; with
  // `bringToFront` that instance is asked to restore and activate its main
  // window (`windowClass`, `windowTitle`), whether or not it can.
  bool anotherInstance(bool bringToFront, std::u16string_view windowClass,
                       std::u16string_view windowTitle) override;

 private:
  std::string name_;
  std::unique_ptr<platform::InstanceLock> lock_;
  bool alreadyExisted_;
};

}  // namespace synchronization

#endif  // AMBREL_FOUNDATION_SYNCHRONIZATION_APPLICATION_MUTEX_H_
