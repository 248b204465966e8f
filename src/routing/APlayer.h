// sound::APlayer: the wave player the sound queue plays its files through.
#ifndef AMBREL_ROUTING_APLAYER_H_
#define AMBREL_ROUTING_APLAYER_H_

#include <cstdint>
#include <string>

namespace sound {

class APlayer {
 public:
  virtual ~APlayer() = default;

  // The output volume in percent (truncated); 255 when it cannot be read.
  virtual uint8_t getVolume() = 0;
  // Sets both channels to `percent` (above 100 counts as 100).
  virtual void setVolume(uint8_t percent) = 0;
  // Plays the WAV file at `path` to its end (or until stop): true when it
  // was played, false when it was missing, unreadable or refused.
  virtual bool playFile(const std::u16string& path) = 0;
  // True while another thread is inside playFile.
  virtual bool isPlaying() = 0;
  // Ends the file now playing at once; any thread.
  virtual void stop() = 0;

 protected:
  APlayer() = default;
};

}  // namespace sound

#endif  // AMBREL_ROUTING_APLAYER_H_
