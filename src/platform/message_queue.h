// The message queue of one GUI thread (internal to the platform layer; the
// public calls are in window.h). It holds the posted messages, the messages
// sent from other threads, the quit request and the window timers of the
// windows its thread owns.
#ifndef AMBREL_PLATFORM_MESSAGE_QUEUE_H_
#define AMBREL_PLATFORM_MESSAGE_QUEUE_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/window.h"

namespace platform {

class MessageQueue {
 public:
  MessageQueue();
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Owner thread.
  void setBackend(MessageBackend* backend);
  void addWindow(WindowHandle window);
  // Forgets the window: its posted messages, timers and senders (answered 0).
  void removeWindow(WindowHandle window);
  // The thread has ended: answers every sender with 0, refuses later posts
  // and sends, and returns the windows that are now gone.
  std::vector<WindowHandle> close();

  // Any thread. False (or 0) when the window is not one of this queue's.
  bool post(const Message& message);
  // Queues a mouse or keyboard message, taken after the posted ones.
  bool postInput(const Message& message);
  // Queues a message taken only when nothing else is queued or due.
  bool postIdle(const Message& message);
  // Another thread: waits until the owner has delivered the message.
  intptr_t send(const Message& message);

  // Owner thread: the next message in the order described by getMessage;
  // waits for one when `wait` is set, else answers false when there is none.
  bool next(Message& message, bool remove, bool wait);
  // Owner thread: the oldest posted message of `window` numbered `first`
  // to `last`; false when there is none.
  bool takePosted(WindowHandle window, uint32_t first, uint32_t last, bool remove,
                  Message& message);
  void quit(int exitCode);
  // Whether the window (at `depth` parents below its top-level) has an
  // update area; such windows get kWmPaint, the shallowest first.
  void setPaintPending(WindowHandle window, int depth, bool pending);
  // Nothing queued (idle messages included), no paint and no timer due.
  bool idle();
  uint32_t timeToNextTimer();
  bool setTimer(WindowHandle window, uint32_t id, uint32_t period);
  bool killTimer(WindowHandle window, uint32_t id);

 private:
  struct SentMessage {
    Message message;
    intptr_t result = 0;
    bool done = false;
  };
  using TimerKey = std::pair<uint64_t, uint32_t>;  // (window, id)
  struct Timer {
    uint32_t period = 0;
    uint64_t due = 0;  // the extended tick of the next expiry
    bool pending = false;
  };

  void answer(SentMessage& sent, intptr_t result);  // mutex_ held
  void wakeIfWaiting(std::unique_lock<std::mutex>& lock);
  // Appends to one of the queues of a window of this queue's; false after
  // close or for another window.
  bool push(std::deque<Message>& queue, const Message& message);
  // The tick count extended to 64 bits, so dues never wrap; mutex_ held.
  uint64_t extend(uint32_t now);
  void eraseTimer(std::map<TimerKey, Timer>::iterator timer);  // mutex_ held
  bool takeTimer(uint32_t now, bool remove, Message& message);  // mutex_ held
  uint32_t millisecondsToNextTimer(uint32_t now);               // mutex_ held
  bool takeQueued(bool remove, Message& message);               // mutex_ held

  std::mutex mutex_;
  std::condition_variable sentDone_;
  std::unordered_set<uint64_t> windows_;
  std::deque<Message> posted_;
  std::deque<Message> input_;
  std::deque<Message> idle_;
  std::set<std::pair<int, uint64_t>> paints_;  // (depth, window)
  std::deque<std::shared_ptr<SentMessage>> sent_;
  std::map<TimerKey, Timer> timers_;
  // The timers by due time, and those due but not yet taken by key, so a
  // timer is found without walking all of them.
  std::set<std::pair<uint64_t, TimerKey>> byDue_;
  std::set<TimerKey> pendingTimers_;
  uint32_t lastTick_ = 0;
  uint64_t extendedTick_ = 0;
  bool tickSeen_ = false;
  bool quit_ = false;
  int quitCode_ = 0;
  bool closed_ = false;
  bool waiting_ = false;
  std::unique_ptr<MessageBackend> defaultBackend_;
  MessageBackend* backend_;
};

}  // namespace platform

#endif  // AMBREL_PLATFORM_MESSAGE_QUEUE_H_
