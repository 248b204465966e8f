// An alternate signal stack for the calling thread, so that the handler of a
// fault still has room to run when the fault is a stack overflow (the
// handler must be installed with SA_ONSTACK).
#ifndef AMBREL_PLATFORM_SIGNAL_STACK_H_
#define AMBREL_PLATFORM_SIGNAL_STACK_H_

#include <signal.h>

#include <cstddef>

namespace platform {

class SignalStack {
 public:
  static constexpr size_t kSize = 64 * 1024;

  // Gives the calling thread the stack; without memory the thread keeps
  // the one it had.
  SignalStack();
  // Gives the thread back its previous stack. Must run on the thread that
  // made the object.
  ~SignalStack();
  SignalStack(const SignalStack&) = delete;
  SignalStack& operator=(const SignalStack&) = delete;

 private:
  void* memory_ = nullptr;
  stack_t previous_{};
};

}  // namespace platform

#endif  // AMBREL_PLATFORM_SIGNAL_STACK_H_
