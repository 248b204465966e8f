/*
 * Plays one WAV file at a time and blocks the calling thread until the buffer is done. playLock_
 * is held for the whole of playFile, deviceLock_ only while the device is opened or written to, so
 * stop() can get at the device during the wait.
 */
#include "routing/Player.h"

#include <algorithm>

#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/whole_file.h"
#include "foundation/logger.h"
#include "routing/WaveFile.h"

namespace sound {
namespace {

constexpr uint8_t kVolumeUnknown = 255;

}  // namespace

Player::Player() = default;

Player::~Player() {
  synchronization::MutexHold hold(deviceLock_);
  device_.reset();
}

uint8_t Player::getVolume() {
  uint32_t volume = 0;
  if (!platform::waveOutGetVolume(volume)) return kVolumeUnknown;
  // The left channel is the low 16 bits: 0x8000 gives 50.
  return static_cast<uint8_t>((volume & 0xFFFFu) * 100 / 65535);
}

void Player::setVolume(uint8_t percent) {
  uint32_t level = std::min<uint32_t>(percent, 100) * 65535 / 100;
  platform::waveOutSetVolume(level | (level << 16));
}

bool Player::playFile(const std::u16string& path) {
  // Checked before the lock, so a missing file is answered without waiting for the one playing.
  if (!fileExists(path, false)) return false;
  synchronization::MutexHold play(playLock_);
  // The buffer points into these bytes, so the file has to stay in scope until playBuffer returns.
  const filedriver::WholeFile file = filedriver::readWholeFile(path);
  if (!file) {
    logError(Logger::instance(), false, u"can't open file '%ls'", path.c_str());
    return false;
  }
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(file.bytes.data());
  WaveFileHeader header;
  if (!readWaveHeader(bytes, file.bytes.size(), header)) return false;
  {
    synchronization::MutexHold device(deviceLock_);
    if (!openFor(header.format)) return false;
  }
  platform::WaveBuffer buffer;
  buffer.data = bytes + header.dataOffset;
  buffer.length = playableDataSize(header, file.bytes.size());
  return playBuffer(buffer);
}

bool Player::openFor(const platform::WaveFormat& format) {
  if (device_ && format == format_) return true;
  device_.reset();
  format_ = platform::WaveFormat();
  // As many attempts as the system has devices, each on its default output.
  uint32_t attempts = platform::waveOutDeviceCount();
  for (uint32_t attempt = 0; attempt < attempts && !device_; ++attempt) {
    device_ = platform::WaveOut::open(format, done_);
  }
  if (device_) format_ = format;
  return device_ != nullptr;
}

bool Player::playBuffer(platform::WaveBuffer& buffer) {
  // Reset before the write: afterwards it could erase this buffer's own signal and leave the wait
  // below hanging.
  done_.reset();
  {
    synchronization::MutexHold device(deviceLock_);
    if (!device_->write(buffer)) return false;
  }
  // Only this thread replaces the device, so it stays while we wait; an
  // event for an earlier buffer is waited through.
  while (!buffer.done.load()) done_.wait();
  return true;
}

// Also true while a file is still being read or its device opened.
bool Player::isPlaying() { return playLock_.isLocked(); }

void Player::stop() {
  synchronization::MutexHold hold(deviceLock_);
  // Resets the device but keeps it open for the next file.
  if (device_) device_->reset();
}

}  // namespace sound
