// Wave output: what the sound player needs of the system's audio, over SDL2.
// A device is opened for one PCM format and signals an event whenever a
// buffer written to it is done; it plays one buffer at a time to its end, and
// a reset marks the pending buffer done at once. While no buffer is
// pending, the device's audio thread sleeps (it wakes when one is written).
// The output volume is one 32-bit value for the whole process, the left
// channel's 16-bit level in the low half and the right channel's in the high
// half, applied to the samples as they are played (level 65535 leaves them
// bit-exact).
//
// The audio system is up while an AudioSession lives; SDL picks its driver
// then (SDL_AUDIODRIVER chooses one, e.g. "dummy" or "disk" without a sound
// card). Devices and the volume need a live session.
#ifndef AMBREL_PLATFORM_AUDIO_WAVE_OUT_H_
#define AMBREL_PLATFORM_AUDIO_WAVE_OUT_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform {

// The format of a wave stream, as the "fmt " chunk of a WAV file gives it.
struct WaveFormat {
  uint16_t formatTag = 0;  // 1: PCM, the only tag devices accept
  uint16_t channels = 0;
  uint32_t samplesPerSecond = 0;
  uint32_t averageBytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
  uint16_t extraSize = 0;

  bool operator==(const WaveFormat&) const = default;
};

// An auto-reset event: set wakes one wait, which clears it again.
class WaveEvent {
 public:
  void set();
  void reset();
  // Waits until the event is set, and clears it.
  void wait();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_ = false;
};

// Samples handed to a device. The caller keeps the bytes alive until `done`.
struct WaveBuffer {
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  std::atomic<bool> done{false};
};

// Starts the audio system (shared, counted) for the object's life; the last
// session to end shuts SDL down when nothing else of it is running.
class AudioSession {
 public:
  AudioSession();
  ~AudioSession();
  AudioSession(const AudioSession&) = delete;
  AudioSession& operator=(const AudioSession&) = delete;

  // False when no audio driver could be started.
  bool isOpen() const { return open_; }

 private:
  bool open_;
};

// The number of output devices of the running audio system: 1 for drivers
// that only offer their default device, 0 without a session.
uint32_t waveOutDeviceCount();

// The process's output volume (see above). False, leaving `volume`, when the
// audio system is not running.
bool waveOutGetVolume(uint32_t& volume);
bool waveOutSetVolume(uint32_t volume);

// One open output device of the default output.
class WaveOut {
 public:
  // Opens the default output for `format`, signalling `done` for each
  // finished buffer; null when the system or the format is refused. The
  // event must outlive the device.
  static std::unique_ptr<WaveOut> open(const WaveFormat& format, WaveEvent& done);
  // Closes the device; a pending buffer is marked done first.
  ~WaveOut();
  WaveOut(const WaveOut&) = delete;
  WaveOut& operator=(const WaveOut&) = delete;

  // Starts playing `buffer` (its done flag cleared). False, changing
  // nothing, while another buffer is pending.
  bool write(WaveBuffer& buffer);
  // Ends the pending buffer at once: it is marked done and the event set.
  // Nothing happens without one. Any thread.
  void reset();

  struct State;

 private:
  explicit WaveOut(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform

#endif  // AMBREL_PLATFORM_AUDIO_WAVE_OUT_H_
