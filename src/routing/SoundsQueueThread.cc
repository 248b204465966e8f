/*
 * Plays queued sound jobs one after another on its own thread. Callers place jobs under the queue
 * lock, and run() moves the front job into current_ and takes its files one by one, locking only
 * for each take. That lets a caller change the queue, or empty the current job, between two files.
 */
#include "routing/SoundsQueueThread.h"

#include <algorithm>
#include <utility>

#include "routing/APlayer.h"
#include "routing/ASoundsPlayer.h"

namespace sound {
namespace {

constexpr uint32_t kPauseBetweenJobsMs = 1000;

}  // namespace

SoundsQueueThread::SoundsQueueThread(std::unique_ptr<APlayer> player) : player_(std::move(player)) {}

// The thread must have ended (the owner stops it) before the player goes.
SoundsQueueThread::~SoundsQueueThread() { stop(kWaitForever); }

void SoundsQueueThread::enqueue(SoundJob job, int mode) {
  synchronization::MutexHold hold(queueLock_);
  switch (mode) {
    case kQueuePriority: {
      job.priority = true;
      // With queued jobs P1, P2, O1, of which the first two have priority, the new job goes
      // between P2 and O1, so priority jobs keep their order of arrival.
      auto firstOrdinary =
          std::find_if(queue_.begin(), queue_.end(), [](const SoundJob& queued) { return !queued.priority; });
      queue_.insert(firstOrdinary, std::move(job));
      break;
    }
    case kQueueInterrupt:
      job.priority = true;
      queue_.push_front(std::move(job));
      // current_ keeps its files, so the worker plays those that are left before it comes to the
      // new job.
      player_->stop();
      break;
    case kQueueReplace:
      job.priority = true;
      std::erase_if(queue_, [&job](const SoundJob& queued) { return queued.name == job.name; });
      // Without files takeNextFile() answers false, which ends the current job once the player has
      // stopped.
      current_.files.clear();
      queue_.push_front(std::move(job));
      player_->stop();
      break;
    default:
      job.priority = false;
      queue_.push_back(std::move(job));
      break;
  }
}

void SoundsQueueThread::stopAll(bool clear) {
  synchronization::MutexHold hold(queueLock_);
  player_->stop();
  if (clear) queue_.clear();
}

void SoundsQueueThread::takeNextJob() {
  synchronization::MutexHold hold(queueLock_);
  if (queue_.empty()) {
    // The finished job is replaced by an empty one, so run() goes straight to its pause.
    current_ = SoundJob();
    return;
  }
  current_ = std::move(queue_.front());
  queue_.pop_front();
}

bool SoundsQueueThread::takeNextFile(std::u16string& path) {
  synchronization::MutexHold hold(queueLock_);
  if (current_.files.empty()) return false;
  path = std::move(current_.files.front());
  current_.files.pop_front();
  return true;
}

void SoundsQueueThread::run() {
  // A stop may be requested before the thread gets here; then no job is taken.
  if (state() == kStopRequested) return;
  do {
    takeNextJob();
    // An empty path ends the job; the files behind it go with the next take.
    std::u16string path;
    while (takeNextFile(path) && !path.empty()) player_->playFile(path);
    // The pause also follows an empty take, so a job queued while idle may wait up to about a
    // second.
    synchronization::sleep(kPauseBetweenJobsMs);
  } while (state() != kStopRequested);
}

}  // namespace sound
