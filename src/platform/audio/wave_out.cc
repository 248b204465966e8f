#include "platform/audio/wave_out.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// Full volume on both channels until someone sets it.
std::atomic<uint32_t> g_volume{0xFFFFFFFFu};

// Guards the session count and SDL's start and shut-down.
std::mutex& sessionMutex() {
  static std::mutex mutex;
  return mutex;
}

// SDL's sample format for a PCM layout, 0 when SDL has none.
SDL_AudioFormat sdlFormatOf(const WaveFormat& format) {
  if (format.formatTag != 1 || format.channels == 0 || format.samplesPerSecond == 0) return 0;
  if (format.blockAlign != format.channels * format.bitsPerSample / 8) return 0;
  if (format.bitsPerSample == 8) return AUDIO_U8;
  if (format.bitsPerSample == 16) return AUDIO_S16LSB;
  return 0;
}

// The level of a channel: the left level for even channels (and mono), the
// right level for odd ones.
uint32_t levelOf(uint32_t volume, uint32_t channel) {
  return channel % 2 == 0 ? (volume & 0xFFFFu) : (volume >> 16);
}

// Copies `count` sample bytes from `from` to `to`, scaling each sample by
// its channel's level / 65535. `offset` is the bytes' position in the
// stream, which fixes where samples and channels fall; a last byte that
// is not a whole sample is copied as it is.
void copyScaled(uint8_t* to, const uint8_t* from, uint32_t count, uint32_t offset, uint16_t bits,
                uint16_t channels, uint32_t volume) {
  if (count == 0) return;
  if (volume == 0xFFFFFFFFu) {
    std::memcpy(to, from, count);
    return;
  }
  uint32_t width = bits / 8;
  uint32_t i = 0;
  for (; i + width <= count; i += width) {
    int64_t level = levelOf(volume, ((offset + i) / width) % channels);
    if (width == 1) {
      int64_t value = static_cast<int64_t>(from[i]) - 128;
      to[i] = static_cast<uint8_t>(value * level / 65535 + 128);
    } else {
      int64_t value = static_cast<int16_t>(static_cast<uint16_t>(from[i] | (from[i + 1] << 8)));
      uint16_t scaled = static_cast<uint16_t>(static_cast<int16_t>(value * level / 65535));
      to[i] = static_cast<uint8_t>(scaled & 0xFF);
      to[i + 1] = static_cast<uint8_t>(scaled >> 8);
    }
  }
  std::memcpy(to + i, from + i, count - i);
}

}  // namespace

void WaveEvent::set() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = true;
  changed_.notify_one();
}

void WaveEvent::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
}

void WaveEvent::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
}

AudioSession::AudioSession() {
  std::lock_guard<std::mutex> lock(sessionMutex());
  open_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

AudioSession::~AudioSession() {
  std::lock_guard<std::mutex> lock(sessionMutex());
  if (!open_) return;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // SDL keeps hints and driver state until SDL_Quit; release them once no
  // part of SDL runs any more.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

uint32_t waveOutDeviceCount() {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) return 0;
  int count = SDL_GetNumAudioDevices(0);
  // -1: the driver cannot list its devices, but its default one is there.
  return count < 0 ? 1 : static_cast<uint32_t>(count);
}

bool waveOutGetVolume(uint32_t& volume) {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) return false;
  volume = g_volume.load();
  return true;
}

bool waveOutSetVolume(uint32_t volume) {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) return false;
  g_volume.store(volume);
  return true;
}

// Shared with SDL's audio thread, which runs `feed`.
//
// SDL's thread asks for samples at the pace of the output whether or not
// there is anything to play (its dummy driver sleeps a buffer's time and
// asks again). So that an idle device costs nothing, `feed` waits inside
// the callback, asleep, until a buffer is written or the device closes,
// once it has handed on the silence that pushes the last samples out of
// SDL's and the driver's buffers. Nothing else takes SDL's device lock,
// which the waiting callback holds: `write` and `reset` use `lock`.
struct WaveOut::State {
  // Callbacks of silence after a buffer before the thread sleeps.
  static constexpr int kTrailingSilence = 2;

  SDL_AudioDeviceID device = 0;
  WaveEvent* done = nullptr;
  WaveFormat format;
  uint8_t silence = 0;
  std::mutex lock;
  std::condition_variable wake;   // a buffer was written, or the device closes
  WaveBuffer* pending = nullptr;  // under `lock`
  uint32_t position = 0;          // bytes of `pending` played, under `lock`
  int silentFeeds = kTrailingSilence;  // under `lock`
  bool closing = false;                // under `lock`

  // `lock` held.
  void finishPending() {
    if (pending == nullptr) return;
    pending->done.store(true);
    pending = nullptr;
    done->set();
  }

  static void feed(void* self, Uint8* stream, int length) {
    State& state = *static_cast<State*>(self);
    std::unique_lock<std::mutex> hold(state.lock);
    if (state.pending == nullptr && state.silentFeeds >= kTrailingSilence) {
      state.wake.wait(hold, [&state] { return state.pending != nullptr || state.closing; });
    }
    uint32_t room = static_cast<uint32_t>(length);
    uint32_t filled = 0;
    if (state.pending != nullptr) {
      state.silentFeeds = 0;
      filled = std::min(room, state.pending->length - state.position);
      copyScaled(stream, state.pending->data + state.position, filled, state.position,
                 state.format.bitsPerSample, state.format.channels, g_volume.load());
      state.position += filled;
      if (state.position >= state.pending->length) state.finishPending();
    } else {
      ++state.silentFeeds;
    }
    std::memset(stream + filled, state.silence, room - filled);
  }
};

std::unique_ptr<WaveOut> WaveOut::open(const WaveFormat& format, WaveEvent& done) {
  SDL_AudioFormat sdlFormat = sdlFormatOf(format);
  if (sdlFormat == 0 || format.extraSize != 0 || SDL_WasInit(SDL_INIT_AUDIO) == 0) return nullptr;
  auto state = std::make_unique<State>();
  state->done = &done;
  state->format = format;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(format.samplesPerSecond);
  wanted.format = sdlFormat;
  wanted.channels = static_cast<Uint8>(std::min<uint16_t>(format.channels, 255));
  wanted.samples = 1024;
  wanted.callback = &State::feed;
  wanted.userdata = state.get();
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to what the hardware takes, so the
  // buffers keep the file's layout.
  state->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (state->device == 0) return nullptr;
  state->silence = obtained.silence;
  SDL_PauseAudioDevice(state->device, 0);
  return std::unique_ptr<WaveOut>(new WaveOut(std::move(state)));
}

WaveOut::WaveOut(std::unique_ptr<State> state) : state_(std::move(state)) {}

// SDL closes the device under its device lock, which a sleeping callback
// holds: the callback is woken first and sleeps no more.
WaveOut::~WaveOut() {
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->finishPending();
    state_->closing = true;
  }
  state_->wake.notify_one();
  SDL_CloseAudioDevice(state_->device);
}

bool WaveOut::write(WaveBuffer& buffer) {
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    if (state_->pending != nullptr) return false;
    buffer.done.store(false);
    state_->pending = &buffer;
    state_->position = 0;
  }
  state_->wake.notify_one();
  return true;
}

void WaveOut::reset() {
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->finishPending();
}

}  // namespace platform
