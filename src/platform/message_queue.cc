/*
 * Holds the messages, paints and timers of a set of windows and hands them out one at a time
 * through next. Other threads add work under mutex_ and wake the backend only while waiting_ is
 * set. next first delivers sent messages, then returns posted ones, input, quit, paints, timers
 * and idle messages in that order, and otherwise sleeps until a timer is due. Messages and timers
 * are accepted only for windows that addWindow registered; removeWindow and close drop what is
 * left and release blocked senders.
 */
#include "platform/message_queue.h"

#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "platform/window_internal.h"

namespace platform {
namespace {

// The default backend: a latched wake-up flag under a condition variable.
class ConditionBackend : public MessageBackend {
 public:
  // The predicate lets a wake that came before the wait count, and filters out spurious wake-ups.
  void wait(uint32_t timeoutMilliseconds) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (timeoutMilliseconds == kWaitForever) {
      woken_.wait(lock, [this] { return awake_; });
    } else {
      woken_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds),
                      [this] { return awake_; });
    }
    awake_ = false;
  }
  void wake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    awake_ = true;
    woken_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool awake_ = false;
};

}  // namespace

// backend_ is read from defaultBackend_, so defaultBackend_ has to be declared, and thus
// initialized, first.
MessageQueue::MessageQueue()
    : defaultBackend_(std::make_unique<ConditionBackend>()), backend_(defaultBackend_.get()) {}

MessageQueue::~MessageQueue() = default;

void MessageQueue::setBackend(MessageBackend* backend) {
  std::lock_guard<std::mutex> lock(mutex_);
  backend_ = backend != nullptr ? backend : defaultBackend_.get();
}

void MessageQueue::addWindow(WindowHandle window) {
  std::lock_guard<std::mutex> lock(mutex_);
  windows_.insert(static_cast<uint64_t>(window));
}

void MessageQueue::removeWindow(WindowHandle window) {
  std::lock_guard<std::mutex> lock(mutex_);
  windows_.erase(static_cast<uint64_t>(window));
  std::erase_if(posted_, [window](const Message& m) { return m.window == window; });
  std::erase_if(input_, [window](const Message& m) { return m.window == window; });
  std::erase_if(idle_, [window](const Message& m) { return m.window == window; });
  std::erase_if(paints_, [window](const auto& p) { return p.second == static_cast<uint64_t>(window); });
  // Timer keys sort by window and then id, so one window's timers are adjacent; it++ steps on
  // before the entry is erased.
  for (auto it = timers_.lower_bound({static_cast<uint64_t>(window), 0});
       it != timers_.end() && it->first.first == static_cast<uint64_t>(window);) {
    eraseTimer(it++);
  }
  std::erase_if(sent_, [this, window](const std::shared_ptr<SentMessage>& sent) {
    if (sent->message.window != window) return false;
    // The sender is blocked on this message; the answer 0 lets it return.
    answer(*sent, 0);
    return true;
  });
}

std::vector<WindowHandle> MessageQueue::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  for (const std::shared_ptr<SentMessage>& sent : sent_) answer(*sent, 0);
  sent_.clear();
  posted_.clear();
  input_.clear();
  idle_.clear();
  paints_.clear();
  timers_.clear();
  byDue_.clear();
  pendingTimers_.clear();
  std::vector<WindowHandle> gone;
  for (uint64_t w : windows_) gone.push_back(static_cast<WindowHandle>(w));
  windows_.clear();
  return gone;
}

// Needs mutex_ held. Senders share sentDone_, so all are woken and each checks its own done flag.
void MessageQueue::answer(SentMessage& sent, intptr_t result) {
  sent.result = result;
  sent.done = true;
  sentDone_.notify_all();
}

// May return with the lock released: the backend is called outside mutex_, so its wake can use the
// queue. A caller that goes on to guarded state has to check owns_lock, as send does.
void MessageQueue::wakeIfWaiting(std::unique_lock<std::mutex>& lock) {
  if (!waiting_) return;
  MessageBackend* backend = backend_;
  lock.unlock();
  backend->wake();
}

bool MessageQueue::push(std::deque<Message>& queue, const Message& message) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (closed_ || !windows_.contains(static_cast<uint64_t>(message.window))) return false;
  queue.push_back(message);
  wakeIfWaiting(lock);
  return true;
}

bool MessageQueue::post(const Message& message) { return push(posted_, message); }

bool MessageQueue::postInput(const Message& message) { return push(input_, message); }

bool MessageQueue::postIdle(const Message& message) { return push(idle_, message); }

// The depth is part of the key, so clearing has to name the depth used when setting, or the entry
// stays.
void MessageQueue::setPaintPending(WindowHandle window, int depth, bool pending) {
  std::unique_lock<std::mutex> lock(mutex_);
  std::pair<int, uint64_t> key{depth, static_cast<uint64_t>(window)};
  if (!pending) {
    paints_.erase(key);
    return;
  }
  if (closed_ || !windows_.contains(key.second)) return;
  if (paints_.insert(key).second) wakeIfWaiting(lock);
}

bool MessageQueue::idle() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!sent_.empty() || !posted_.empty() || !input_.empty() || quit_ || !paints_.empty() || !idle_.empty()) {
    return false;
  }
  return pendingTimers_.empty() && (byDue_.empty() || byDue_.begin()->first > extend(tickCount()));
}

uint32_t MessageQueue::timeToNextTimer() {
  uint32_t now = tickCount();
  std::lock_guard<std::mutex> lock(mutex_);
  return millisecondsToNextTimer(now);
}

// Blocks until next has delivered the message or the window is removed, so it must not run on the
// thread that calls next.
intptr_t MessageQueue::send(const Message& message) {
  auto sent = std::make_shared<SentMessage>();
  sent->message = message;
  std::unique_lock<std::mutex> lock(mutex_);
  if (closed_ || !windows_.contains(static_cast<uint64_t>(message.window))) return 0;
  sent_.push_back(sent);
  wakeIfWaiting(lock);
  if (!lock.owns_lock()) lock.lock();
  sentDone_.wait(lock, [&sent] { return sent->done; });
  return sent->result;
}

// Kept as a flag and not queued, so posted messages and input go out first; a further call before
// then replaces the code.
void MessageQueue::quit(int exitCode) {
  std::lock_guard<std::mutex> lock(mutex_);
  quit_ = true;
  quitCode_ = exitCode;
}

// Needs mutex_ held. Turns the wrapping 32-bit tick into a 64-bit time: from 0xFFFFFFF0 to 0x10
// the unsigned difference is 0x20, so 32 ms are added. The first call only records the tick.
uint64_t MessageQueue::extend(uint32_t now) {
  if (!tickSeen_) {
    tickSeen_ = true;
    lastTick_ = now;
  }
  // A clock that steps back is taken as standing still.
  if (static_cast<int32_t>(now - lastTick_) > 0) extendedTick_ += now - lastTick_;
  lastTick_ = now;
  return extendedTick_;
}

// The entry in timers_ goes last, because the other two erasures read their keys from it.
void MessageQueue::eraseTimer(std::map<TimerKey, Timer>::iterator timer) {
  byDue_.erase({timer->second.due, timer->first});
  pendingTimers_.erase(timer->first);
  timers_.erase(timer);
}

bool MessageQueue::setTimer(WindowHandle window, uint32_t id, uint32_t period) {
  // The lower bound also keeps takeTimer from dividing by zero.
  period = std::clamp<uint32_t>(period, 10, 0x7FFFFFFF);
  uint32_t now = tickCount();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!windows_.contains(static_cast<uint64_t>(window))) return false;
  TimerKey key{static_cast<uint64_t>(window), id};
  auto old = timers_.find(key);
  // Setting an existing timer restarts it and drops a tick not yet taken.
  if (old != timers_.end()) eraseTimer(old);
  uint64_t due = extend(now) + period;
  timers_[key] = Timer{period, due, false};
  byDue_.insert({due, key});
  return true;
}

bool MessageQueue::killTimer(WindowHandle window, uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto timer = timers_.find({static_cast<uint64_t>(window), id});
  if (timer == timers_.end()) return false;
  eraseTimer(timer);
  return true;
}

bool MessageQueue::takeTimer(uint32_t now, bool remove, Message& message) {
  uint64_t extended = extend(now);
  while (!byDue_.empty() && byDue_.begin()->first <= extended) {
    auto [due, key] = *byDue_.begin();
    byDue_.erase(byDue_.begin());
    // With due 100, period 30 and extended 175 the new due is 100 + (75 / 30 + 1) * 30 = 190: past
    // the present, so the loop ends, and still in step with the old due times.
    Timer& timer = timers_[key];
    // Periods missed while the thread was busy fold into this one.
    timer.due = due + ((extended - due) / timer.period + 1) * timer.period;
    timer.pending = true;
    byDue_.insert({timer.due, key});
    pendingTimers_.insert(key);
  }
  if (pendingTimers_.empty()) return false;
  TimerKey key = *pendingTimers_.begin();
  message = Message{static_cast<WindowHandle>(key.first), kWmTimer, key.second, 0};
  // A peek leaves the timer pending, so its tick is not lost although due has moved on.
  if (remove) {
    timers_[key].pending = false;
    pendingTimers_.erase(pendingTimers_.begin());
  }
  return true;
}

uint32_t MessageQueue::millisecondsToNextTimer(uint32_t now) {
  if (!pendingTimers_.empty()) return 0;
  if (byDue_.empty()) return MessageBackend::kWaitForever;
  uint64_t extended = extend(now), due = byDue_.begin()->first;
  return due <= extended ? 0 : static_cast<uint32_t>(std::min<uint64_t>(due - extended, 0x7FFFFFFF));
}

bool MessageQueue::takeQueued(bool remove, Message& message) {
  for (std::deque<Message>* queue : {&posted_, &input_}) {
    if (queue->empty()) continue;
    message = queue->front();
    if (remove) queue->pop_front();
    return true;
  }
  if (quit_) {
    message = Message{kNoWindow, kWmQuit, static_cast<uintptr_t>(quitCode_), 0};
    if (remove) quit_ = false;
    return true;
  }
  // Until setPaintPending clears the entry, next does not get as far as timers or idle messages.
  if (!paints_.empty()) {
    // A paint stays until the window is validated.
    message = Message{static_cast<WindowHandle>(paints_.begin()->second), kWmPaint, 0, 0};
    return true;
  }
  return false;
}

// Searches posted_ alone, with both bounds included, and can take a message ahead of earlier ones.
bool MessageQueue::takePosted(WindowHandle window, uint32_t first, uint32_t last, bool remove,
                              Message& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = std::find_if(posted_.begin(), posted_.end(), [&](const Message& m) {
    return m.window == window && m.message >= first && m.message <= last;
  });
  if (found == posted_.end()) return false;
  message = *found;
  if (remove) posted_.erase(found);
  return true;
}

bool MessageQueue::next(Message& message, bool remove, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (!sent_.empty()) {
      std::shared_ptr<SentMessage> sent = sent_.front();
      sent_.pop_front();
      // Delivery runs unlocked, since the code it reaches may post, set timers or remove windows,
      // which all lock mutex_.
      lock.unlock();
      intptr_t result = deliverMessage(sent->message);
      lock.lock();
      answer(*sent, result);
      continue;
    }
    if (takeQueued(remove, message)) return true;
    uint32_t now = tickCount();
    if (takeTimer(now, remove, message)) return true;
    if (!idle_.empty()) {
      message = idle_.front();
      if (remove) idle_.pop_front();
      return true;
    }
    if (!wait) return false;
    MessageBackend* backend = backend_;
    lock.unlock();
    // The backend's idle work (a test driver, say) may queue something.
    bool queued = backend->idle();
    lock.lock();
    if (queued) continue;
    now = tickCount();
    uint32_t timeout = millisecondsToNextTimer(now);
    // The lock was free during idle(), and with waiting_ unset whatever arrived then called no
    // wake, so every source is checked again.
    if (!sent_.empty() || !posted_.empty() || !input_.empty() || quit_ || !paints_.empty() || !idle_.empty() ||
        timeout == 0) {
      continue;
    }
    // Set under the same lock as the check above, so messages pushed later call wake; the default
    // backend remembers one that comes before wait begins.
    waiting_ = true;
    lock.unlock();
    backend->wait(timeout);
    lock.lock();
    waiting_ = false;
  }
}

}  // namespace platform
