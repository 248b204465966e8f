// sound::ASoundsPlayer: the one sound service of the program, shared by the
// guidance and the screens. A caller hands over a named job of WAV files
// that play back to back; no caller waits for audio.
#ifndef AMBREL_ROUTING_ASOUNDSPLAYER_H_
#define AMBREL_ROUTING_ASOUNDSPLAYER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace sound {

// Where a new job goes (see SoundsQueueThread::enqueue).
enum QueueMode : int {
  kQueueLast = 0,        // after every queued job
  kQueuePriority = 1,    // after the queued priority jobs, before the others
  kQueueInterrupt = 2,   // first; the file now playing stops
  kQueueReplace = 3,     // first; jobs of its name and the rest of the current job go
};

class ASoundsPlayer {
 public:
  virtual ~ASoundsPlayer() = default;

  // Lets play and playFile queue again.
  virtual void enable() = 0;
  // Stops the file now playing and empties the queue (the rest of the
  // current job still plays); play and playFile drop their requests until
  // enable.
  virtual void disable() = 0;
  // The output volume in percent; 255 when it cannot be read.
  virtual uint8_t volume() = 0;
  // Sets the output volume; a percent above 100 counts as 100.
  virtual void setVolume(uint8_t percent) = 0;
  // Queues a job of `files` named `name` by `mode` (QueueMode; any other
  // value queues last).
  virtual void play(const std::string& name, const std::vector<std::u16string>& files, int mode) = 0;
  // As play with the one file `file`.
  virtual void playFile(const std::string& name, const std::u16string& file, int mode) = 0;

 protected:
  ASoundsPlayer() = default;
};

}  // namespace sound

#endif  // AMBREL_ROUTING_ASOUNDSPLAYER_H_
