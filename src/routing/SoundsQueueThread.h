// sound::SoundsQueueThread: the worker behind the sound service. It takes
// one job at a time from its queue, plays the job's files back to back, and
// pauses 1000 ms before it looks at the queue again; a stop request is seen
// only in that pause.
//
// The queue lock guards the queue and the current job and is never held
// while a file plays. Lock order: queue lock before the player's device
// lock (enqueue and stopAll stop the player under the queue lock).
#ifndef AMBREL_ROUTING_SOUNDSQUEUETHREAD_H_
#define AMBREL_ROUTING_SOUNDSQUEUETHREAD_H_

#include <deque>
#include <memory>
#include <string>

#include "foundation/synchronization/thread.h"

namespace sound {

class APlayer;

// One queued request.
struct SoundJob {
  std::deque<std::u16string> files;  // WAV paths in playing order
  std::string name;                  // finds the jobs of one kind (mode 3)
  bool priority = false;             // queued with modes 1 to 3
};

class SoundsQueueThread : public synchronization::Thread {
 public:
  explicit SoundsQueueThread(std::unique_ptr<APlayer> player);
  ~SoundsQueueThread() override;

  // Queues `job` by `mode` (QueueMode of ASoundsPlayer): 1 after the queued
  // priority jobs and before the first other one; 2 first, stopping the
  // file now playing; 3 first, removing the queued jobs of its name and the
  // rest of the current job (whatever its name) and stopping the file now
  // playing; any other mode last. Modes 1 to 3 set the priority mark.
  void enqueue(SoundJob job, int mode);
  // Stops the file now playing and, with `clear`, empties the queue; the
  // current job's other files stay.
  void stopAll(bool clear);

  APlayer& player() { return *player_; }

 protected:
  void run() override;

 private:
  // Moves the front job into the current job (an empty one when the queue
  // is empty).
  void takeNextJob();
  // Takes the first file of the current job into `path`; false when the
  // job has none left.
  bool takeNextFile(std::u16string& path);

  std::deque<SoundJob> queue_;  // under queueLock_
  synchronization::Mutex queueLock_;
  SoundJob current_;  // under queueLock_
  std::unique_ptr<APlayer> player_;
};

}  // namespace sound

#endif  // AMBREL_ROUTING_SOUNDSQUEUETHREAD_H_
