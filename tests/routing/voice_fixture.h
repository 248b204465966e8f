// What the guidance tests speak into: a sound service that records every
// job instead of playing it, and the navigation-messages document written
// from a table of sets.
#ifndef AMBREL_TESTS_ROUTING_VOICE_FIXTURE_H_
#define AMBREL_TESTS_ROUTING_VOICE_FIXTURE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "routing/ASoundsPlayer.h"

namespace voice_fixture {

struct Job {
  std::string name;
  std::vector<std::u16string> files;
  int mode;
  bool operator==(const Job&) const = default;
};

class RecordingSounds : public sound::ASoundsPlayer {
 public:
  void enable() override {}
  void disable() override {}
  uint8_t volume() override { return 0; }
  void setVolume(uint8_t) override {}
  void play(const std::string& name, const std::vector<std::u16string>& files, int mode) override {
    jobs.push_back({name, files, mode});
  }
  void playFile(const std::string& name, const std::u16string& file, int mode) override {
    play(name, {file}, mode);
  }
  std::vector<Job> jobs;
};

// One message of a set: its type and its file templates in order.
using Message = std::pair<std::string, std::vector<std::string>>;
struct Set {
  std::string languages;
  std::vector<Message> messages;
};

// The navigation-messages document: the default language and the sets.
std::string messagesDocument(const std::string& defaultLanguage, const std::vector<Set>& sets);

}  // namespace voice_fixture

#endif  // AMBREL_TESTS_ROUTING_VOICE_FIXTURE_H_
