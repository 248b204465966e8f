/*
 * Takes sound requests from the GUI thread, notes each one and hands it to a worker thread that
 * owns the wave player. Volume calls bypass the queue and reach the player directly.
 */
#include "routing/SoundsPlayer.h"

#include <utility>

#include "foundation/logger.h"
#include "routing/APlayer.h"
#include "routing/Player.h"
#include "routing/SoundsQueueThread.h"

namespace sound {
namespace {

constexpr int kAboveNormalPriority = 4;
constexpr uint32_t kStopPollMs = 500;

}  // namespace

SoundsPlayer::SoundsPlayer() : SoundsPlayer(std::make_unique<Player>()) {}

SoundsPlayer::SoundsPlayer(std::unique_ptr<APlayer> player)
    : thread_(std::make_unique<SoundsQueueThread>(std::move(player))) {
  if (!thread_->start(kAboveNormalPriority)) logError(Logger::instance(), false, u"Failed to start sounds thread");
}

SoundsPlayer::~SoundsPlayer() {
  // The worker plays through the player that thread_ owns, so it must have ended before the
  // members are destroyed.
  thread_->stop(synchronization::Thread::kWaitForever);
  while (thread_->isActive()) synchronization::sleep(kStopPollMs);
}

void SoundsPlayer::enable() { enabled_ = true; }

void SoundsPlayer::disable() {
  // Empties the queue and ends the file now playing; files left in the current job are still
  // played.
  thread_->stopAll(true);
  enabled_ = false;
}

uint8_t SoundsPlayer::volume() { return thread_->player().getVolume(); }

void SoundsPlayer::setVolume(uint8_t percent) { thread_->player().setVolume(percent); }

void SoundsPlayer::play(const std::string& name, const std::vector<std::u16string>& files, int mode) {
  // A request made while disabled is dropped for good: it is neither noted in handed_ nor queued
  // for a later enable().
  if (!enabled_) return;
  handed_.push_back({name, files, mode});
  // One job is added per call, so removing one is enough to keep the limit.
  if (handed_.size() > kHandedJobs) handed_.pop_front();
  SoundJob job;
  job.files.assign(files.begin(), files.end());
  job.name = name;
  thread_->enqueue(std::move(job), mode);
}

void SoundsPlayer::playFile(const std::string& name, const std::u16string& file, int mode) {
  play(name, {file}, mode);
}

}  // namespace sound
