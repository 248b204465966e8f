// A voice as the guidance loads and speaks it: the voice document
// sounds.tm6 naming its language, the navigation-messages document with
// the file templates of each message, and a WAV file as the sound player
// reads it. Every message of the templates is composed with parameters of
// every range; each file name must be the voice folder, the parts and
// ".wav". The samples the player hands to the device must lie within the
// WAV file.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/unit_convertor.h"
#include "foundation/xml/xml_node.h"
#include "fuzz_files.h"
#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"
#include "routing/NavigationCore.h"
#include "routing/RtgCore.h"
#include "routing/Troubadour.h"
#include "routing/WaveFile.h"
#include "routing/voice_fixture.h"
#include "userobjects/tube.h"
#include "userobjects/whole_simple.h"

namespace {

// A routing core over an atlas without sheets, made once.
rtg::RtgCore& routingCore() {
  static rtg::RtgCore* core = [] {
    auto* tube = new kanagom::tube();
    auto* whole = new kanagom::wholeSimple();
    tube->registerEffector(whole);
    fuzzfiles::writeParts({"<atlas/>\n"}, {"atlas.xml"});
    auto* atlas = new AtlasTree(fuzzfiles::pathOf("atlas.xml"));
    return new rtg::RtgCore(*tube, *atlas);
  }();
  return *core;
}

// The texts of every element named "type", as the templates name messages.
void collectTypes(const XmlNode& node, std::vector<std::string>& types) {
  if (node.nameText() == u"type") types.push_back(platform::utf16ToUtf8(node.text()));
  for (int i = 0; i < node.childCount(); ++i) collectTypes(node.childAt(i), types);
}

void checkWave(const std::string& bytes) {
  sound::WaveFileHeader header;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (!sound::readWaveHeader(data, bytes.size(), header)) return;
  if (header.format.formatTag != 1) fuzzfiles::fail("a WAV file that is not PCM plays");
  if (header.dataOffset > bytes.size() ||
      sound::playableDataSize(header, bytes.size()) > bytes.size() - header.dataOffset) {
    fuzzfiles::fail("the samples played lie past the end of the WAV file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = fuzzfiles::split(data, size);
  const std::string folder = fuzzfiles::writeParts(parts, {"voice/sounds.tm6", "navigation.xml"});
  if (parts.size() > 2) checkWave(parts[2]);
  const std::u16string voiceFolder = fuzzfiles::pathOf("voice/");
  const std::u16string messages = fuzzfiles::pathOf("navigation.xml");

  nolt::UnitConvertor units;
  voice_fixture::RecordingSounds sounds;
  fuzzfiles::expectCleanRead([&] {
    NavigationCore core(routingCore(), sounds, units);
    core.loadVoiceTemplate(voiceFolder, messages);
  });

  Troubadour troubadour(sounds);
  troubadour.setVoiceFolder(voiceFolder);
  if (!troubadour.load(u"", messages)) return 0;
  std::vector<std::string> types;
  collectTypes(XmlNode::parseFile(messages).tree, types);
  const std::int32_t distances[] = {std::numeric_limits<std::int32_t>::min(), -1, 0, 999, 1000, 123456,
                                    std::numeric_limits<std::int32_t>::max()};
  for (const bool imperial : {false, true}) {
    troubadour.setImperial(imperial);
    for (const std::string& type : types) {
      for (const std::int32_t distance : distances) {
        const MessageParameters parameters = {{u"DISTANCE", distance}, {u"EXIT_NUMBER", distance}};
        for (const std::u16string& file : troubadour.filesOfMessage(type, parameters)) {
          if (file.compare(0, voiceFolder.size(), voiceFolder) != 0 || file.size() < voiceFolder.size() + 4 ||
              file.compare(file.size() - 4, 4, u".wav") != 0) {
            fuzzfiles::fail("a message file lies outside the voice folder or is no .wav");
          }
        }
        troubadour.say(type, 3, parameters);
      }
    }
  }
  return 0;
}
