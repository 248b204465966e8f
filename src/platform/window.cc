#include "platform/window.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/message_queue.h"

namespace platform {
namespace {

struct Window {
  WindowProcedure procedure = nullptr;
  std::shared_ptr<MessageQueue> queue;
  std::atomic<intptr_t> userData{0};
  bool destroying = false;  // owner thread only
};

// Classes and windows of the process. Never destroyed, so threads that end
// during exit still find it.
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::u16string, WindowProcedure> classes;
  std::unordered_map<uint64_t, std::shared_ptr<Window>> windows;
  uint64_t nextHandle = 1;
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

std::shared_ptr<Window> findWindow(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.windows.find(static_cast<uint64_t>(handle));
  return it == r.windows.end() ? nullptr : it->second;
}

void forgetWindow(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.windows.erase(static_cast<uint64_t>(handle));
}

// The calling thread's queue, made on first use and closed when the thread
// ends.
struct ThreadQueue {
  std::shared_ptr<MessageQueue> queue;
  ~ThreadQueue() {
    if (!queue) return;
    for (WindowHandle window : queue->close()) forgetWindow(window);
  }
};

thread_local ThreadQueue t_threadQueue;

const std::shared_ptr<MessageQueue>& currentQueue() {
  if (!t_threadQueue.queue) t_threadQueue.queue = std::make_shared<MessageQueue>();
  return t_threadQueue.queue;
}

bool ownedByCallingThread(const Window& window) { return window.queue == t_threadQueue.queue; }

}  // namespace

intptr_t deliverMessage(const Message& message) {
  std::shared_ptr<Window> window = findWindow(message.window);
  if (!window) return 0;
  return window->procedure(message.window, message.message, message.wParam, message.lParam);
}

bool registerClass(std::u16string_view className, WindowProcedure procedure) {
  if (className.empty() || procedure == nullptr) return false;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.classes.emplace(std::u16string(className), procedure).second;
}

WindowHandle createWindow(std::u16string_view className, std::u16string_view /*title*/,
                          void* creationParameter) {
  auto window = std::make_shared<Window>();
  WindowHandle handle;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto found = r.classes.find(std::u16string(className));
    if (found == r.classes.end()) return kNoWindow;
    window->procedure = found->second;
    window->queue = currentQueue();
    handle = static_cast<WindowHandle>(r.nextHandle++);
    r.windows.emplace(static_cast<uint64_t>(handle), window);
  }
  window->queue->addWindow(handle);
  intptr_t created =
      window->procedure(handle, kWmCreate, 0, reinterpret_cast<intptr_t>(creationParameter));
  if (created == -1) {
    destroyWindow(handle);
    return kNoWindow;
  }
  return handle;
}

bool destroyWindow(WindowHandle handle) {
  std::shared_ptr<Window> window = findWindow(handle);
  if (!window || !ownedByCallingThread(*window) || window->destroying) return false;
  window->destroying = true;
  window->procedure(handle, kWmDestroy, 0, 0);
  window->queue->removeWindow(handle);
  forgetWindow(handle);
  return true;
}

intptr_t setWindowUserData(WindowHandle handle, intptr_t value) {
  std::shared_ptr<Window> window = findWindow(handle);
  return window ? window->userData.exchange(value) : 0;
}

intptr_t windowUserData(WindowHandle handle) {
  std::shared_ptr<Window> window = findWindow(handle);
  return window ? window->userData.load() : 0;
}

intptr_t defaultWindowProcedure(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

bool postMessage(WindowHandle handle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  std::shared_ptr<Window> window = findWindow(handle);
  return window && window->queue->post(Message{handle, message, wParam, lParam});
}

intptr_t sendMessage(WindowHandle handle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  std::shared_ptr<Window> window = findWindow(handle);
  if (!window) return 0;
  if (ownedByCallingThread(*window)) return window->procedure(handle, message, wParam, lParam);
  return window->queue->send(Message{handle, message, wParam, lParam});
}

bool getMessage(Message& message) {
  currentQueue()->next(message, true, true);
  return message.message != kWmQuit;
}

bool peekMessage(Message& message, bool remove) {
  return currentQueue()->next(message, remove, false);
}

intptr_t dispatchMessage(const Message& message) { return deliverMessage(message); }

void postQuitMessage(int exitCode) { currentQueue()->quit(exitCode); }

uint32_t setTimer(WindowHandle handle, uint32_t id, uint32_t periodMilliseconds) {
  std::shared_ptr<Window> window = findWindow(handle);
  if (!window || !ownedByCallingThread(*window)) return 0;
  return window->queue->setTimer(handle, id, periodMilliseconds) ? id : 0;
}

bool killTimer(WindowHandle handle, uint32_t id) {
  std::shared_ptr<Window> window = findWindow(handle);
  if (!window || !ownedByCallingThread(*window)) return false;
  return window->queue->killTimer(handle, id);
}

void setMessageBackend(MessageBackend* backend) { currentQueue()->setBackend(backend); }

}  // namespace platform
