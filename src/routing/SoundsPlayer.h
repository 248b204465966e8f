// sound::SoundsPlayer: the sound service. Jobs go to one worker thread
// (SoundsQueueThread) that plays them in the background through a wave
// player. All operations belong to the GUI thread.
#ifndef AMBREL_ROUTING_SOUNDSPLAYER_H_
#define AMBREL_ROUTING_SOUNDSPLAYER_H_

#include <deque>
#include <memory>

#include "routing/ASoundsPlayer.h"

namespace sound {

class APlayer;
class SoundsQueueThread;

class SoundsPlayer : public ASoundsPlayer {
 public:
  // Plays through the system's wave output (Player).
  SoundsPlayer();
  // Plays through `player`. Starts the worker above normal priority; when it
  // cannot start, "Failed to start sounds thread" is logged and requests are
  // queued without playing.
  explicit SoundsPlayer(std::unique_ptr<APlayer> player);
  // Asks the worker to stop and waits for it: it ends after the job now
  // playing and the pause behind it.
  ~SoundsPlayer() override;
  SoundsPlayer(const SoundsPlayer&) = delete;
  SoundsPlayer& operator=(const SoundsPlayer&) = delete;

  void enable() override;
  void disable() override;
  uint8_t volume() override;
  void setVolume(uint8_t percent) override;
  void play(const std::string& name, const std::vector<std::u16string>& files, int mode) override;
  void playFile(const std::string& name, const std::u16string& file, int mode) override;

  // A job as it was handed over, for the test driver's view of what was
  // said; the last kHandedJobs are kept, oldest first.
  struct HandedJob {
    std::string name;
    std::vector<std::u16string> files;
    int mode;
  };
  static constexpr size_t kHandedJobs = 200;
  const std::deque<HandedJob>& handedJobs() const { return handed_; }

 private:
  std::deque<HandedJob> handed_;
  std::unique_ptr<SoundsQueueThread> thread_;
  bool enabled_ = true;
};

}  // namespace sound

#endif  // AMBREL_ROUTING_SOUNDSPLAYER_H_
