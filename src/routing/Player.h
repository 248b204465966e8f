// sound::Player: plays WAV files through the system's wave output. The
// device stays open while consecutive files share one format and is opened
// again when the format changes. playFile runs on the sound worker; stop,
// isPlaying and the volume come from the GUI thread.
#ifndef AMBREL_ROUTING_PLAYER_H_
#define AMBREL_ROUTING_PLAYER_H_

#include <memory>

#include "foundation/synchronization/mutex.h"
#include "platform/audio/wave_out.h"
#include "routing/APlayer.h"

namespace sound {

class Player : public APlayer {
 public:
  // Starts the audio system for the player's life.
  Player();
  // Closes the open device.
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // The left level of the output volume x 100 / 65535, truncated; 255 when
  // the audio system does not answer.
  uint8_t getVolume() override;
  // level = percent (at most 100) x 65535 / 100, truncated, on both channels.
  void setVolume(uint8_t percent) override;
  // Plays the file's data as one buffer and returns when it is done or
  // stopped: true when it was written to a device. A missing file or folder,
  // a file that is no PCM RIFF/WAVE file (readWaveHeader), a format no
  // device takes, and a file that cannot be read (logged as an error)
  // answer false.
  bool playFile(const std::u16string& path) override;
  bool isPlaying() override;
  void stop() override;

 private:
  // Makes the open device one for `format`, closing and reopening it when
  // the format differs. Device lock held. False when none opens.
  bool openFor(const platform::WaveFormat& format);
  // Writes the buffer and waits until the device is done with it.
  bool playBuffer(platform::WaveBuffer& buffer);

  platform::AudioSession session_;
  platform::WaveEvent done_;  // set by the device for each finished buffer
  synchronization::Mutex deviceLock_;
  std::unique_ptr<platform::WaveOut> device_;  // under deviceLock_
  platform::WaveFormat format_;                // of device_; all zero without one
  synchronization::Mutex playLock_;            // held through playFile
};

}  // namespace sound

#endif  // AMBREL_ROUTING_PLAYER_H_
