// Voice phrases: the file names of a three-template manoeuvre message, as
// the announcer composes one per spoken instruction (aim: 200,000 or more
// per second).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "counting_sounds.h"
#include "routing/Troubadour.h"

namespace {

// A navigation-messages document with a handful of messages, the roundabout
// one made of three templates.
std::u16string writeMessages() {
  std::filesystem::path path = std::filesystem::temp_directory_path() / "ambrel_voice_bench.xml";
  std::ofstream(path) << "<?xml version=\"1.0\"?>\n<navigation><default_language>en</default_language>"
                         "<manoeuvres_set><languages>en</languages>"
                         "<manoeuvre><type>turn_back</type><file>turn_back</file></manoeuvre>"
                         "<manoeuvre><type>standard_later</type><file>in_,%DISTANCE_AND_UNIT</file>"
                         "<file>manoeuvre_,%MANOEUVRE_ID</file></manoeuvre>"
                         "<manoeuvre><type>roundabout_later</type><file>in_,%DISTANCE_AND_UNIT</file>"
                         "<file>roundabout</file><file>exit_,%EXIT_NUMBER</file></manoeuvre>"
                         "</manoeuvres_set></navigation>\n";
  std::string narrow = path.string();
  return std::u16string(narrow.begin(), narrow.end());
}

void BM_FilesOfThreeTemplateMessage(benchmark::State& state) {
  benchsupport::CountingSounds sounds;
  Troubadour troubadour(sounds);
  troubadour.setVoiceFolder(u"/usr/share/ambrel/voices/en_female/");
  std::u16string path = writeMessages();
  if (!troubadour.load(u"en", path)) state.SkipWithError("the messages document did not load");
  std::remove(std::string(path.begin(), path.end()).c_str());
  const MessageParameters parameters = {{u"DISTANCE", 500}, {u"EXIT_NUMBER", 2}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(troubadour.filesOfMessage("roundabout_later", parameters));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilesOfThreeTemplateMessage);

}  // namespace
