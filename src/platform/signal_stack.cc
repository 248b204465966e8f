/*
 * Maps private memory as the thread's alternate signal stack on construction, and on destruction
 * restores the earlier setting before unmapping.
 */
#include "platform/signal_stack.h"

#include <sys/mman.h>

namespace platform {

SignalStack::SignalStack() {
  void* memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = kSize;
  if (sigaltstack(&stack, &previous_) != 0) {
    munmap(memory, kSize);
    return;
  }
  // Set only once both calls have succeeded, so null tells the destructor there is nothing to
  // undo.
  memory_ = memory;
}

SignalStack::~SignalStack() {
  if (memory_ == nullptr) return;
  if ((previous_.ss_flags & SS_DISABLE) != 0 || previous_.ss_sp == nullptr) {
    stack_t disabled{};
    disabled.ss_flags = SS_DISABLE;
    sigaltstack(&disabled, nullptr);
  } else {
    sigaltstack(&previous_, nullptr);
  }
  munmap(memory_, kSize);
}

}  // namespace platform
