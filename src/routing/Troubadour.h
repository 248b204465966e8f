// Troubadour: spoken instructions from recorded WAV files. A message name
// with a few integer parameters ("roundabout_later" with DISTANCE 500 and
// EXIT_NUMBER 2) becomes the ordered list of WAV files of the chosen voice,
// handed to the sound service as one job named "navigation".
//
// Which files make up a message is data: the navigation-messages document
// maps each message name to file-name templates per language (see load).
// A template is a comma-separated list of parts; the file name is the voice
// folder, every part in turn and ".wav". A part not beginning with "%" is
// copied; "%DISTANCE_AND_UNIT" gives "now" for a DISTANCE of 0 or less (or
// none), from 1000 on DISTANCE / 1000 (truncated) and "km" ("ml" when
// imperial), else DISTANCE and "m" ("yd"); "%UNIT" gives "m" ("yd"); any
// other "%NAME" gives the decimal text of the parameter NAME, nothing
// without one. Empty parts add nothing.
//
// All operations belong to the GUI thread.
#ifndef AMBREL_ROUTING_TROUBADOUR_H_
#define AMBREL_ROUTING_TROUBADOUR_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace beacon {
class ROperator;
}

namespace sound {
class ASoundsPlayer;
}

// One message parameter: its name and value.
using MessageParameter = std::pair<std::u16string, int32_t>;
using MessageParameters = std::vector<MessageParameter>;

class Troubadour {
 public:
  // Speaks through `player`, which must outlive this object.
  explicit Troubadour(sound::ASoundsPlayer& player);

  // The folder of the chosen voice, ending with a separator; it starts
  // every file name.
  void setVoiceFolder(std::u16string folder) { voiceFolder_ = std::move(folder); }
  const std::u16string& voiceFolder() const { return voiceFolder_; }
  // True while the unit system is imperial.
  void setImperial(bool imperial) { imperial_ = imperial; }
  bool imperial() const { return imperial_; }

  // Reads the message templates of `language` (empty or "locale_default":
  // "en") and of the document's "/default_language" from the
  // navigation-messages document at `path`. Its "/manoeuvres_set" elements
  // are walked in order until both languages are found; a set serves a
  // language its comma-separated "languages" names, and "any_other" serves
  // one no earlier set served. A set's "manoeuvre" elements give a "type"
  // and its "file" templates in order; they replace the lists of the
  // languages the set serves. An empty "file" ends that set (logged), the
  // messages before it stay. False, keeping what was read, when the
  // document cannot be read (logged).
  bool load(const std::u16string& language, const std::u16string& path);

  // A new empty message: its id (ids start at 1).
  uint32_t storeMessage();
  // Appends the files of the message `name` to the stored message `id`;
  // false when no message is stored under `id`.
  bool compose(uint32_t id, const std::string& name, const MessageParameters& parameters);
  // Stores, composes and plays the message `name` with `mode`; the result
  // of composing and of playing.
  bool say(const std::string& name, int mode, const MessageParameters& parameters);
  // Composes `name` into the stored message `id` without playing it; false
  // when no message is stored under `id`.
  bool appendPhrase(const std::string& name, uint32_t id, const MessageParameters& parameters);
  // Hands the stored message `id` to the sound service as a "navigation"
  // job queued by `mode` and forgets it; false when none is stored. A
  // message without files queues nothing: an empty job in mode 3 would cut
  // short what is being said.
  bool play(uint32_t id, int mode);

  // The files of the message `name`: from its voice-language templates, or
  // the default-language ones when it has none; empty for an unknown name.
  std::vector<std::u16string> filesOfMessage(const std::string& name, const MessageParameters& parameters) const;
  // The file name of one template.
  std::u16string fileNameOf(std::u16string_view pattern, const MessageParameters& parameters) const;
  // The decimal text of the first parameter `name`, or empty text.
  static std::u16string parameterText(std::u16string_view name, const MessageParameters& parameters);

 private:
  using Templates = std::vector<std::u16string>;
  struct MessageTemplates {
    Templates voice;     // of the voice's language
    Templates fallback;  // of the default language
  };

  // Reads the messages of one set into the voice-language lists, the
  // default-language lists or both.
  void loadManoeuvreSet(const beacon::ROperator& set, bool toVoice, bool toDefault);
  // Appends the text of one "%" part to `name`.
  void appendReplacement(std::u16string& name, std::u16string_view part, const MessageParameters& parameters) const;

  sound::ASoundsPlayer& player_;
  std::u16string voiceFolder_;
  bool imperial_ = false;
  std::map<std::string, MessageTemplates, std::less<>> templates_;
  uint32_t nextMessageId_ = 1;
  std::map<uint32_t, std::vector<std::u16string>> messages_;
};

#endif  // AMBREL_ROUTING_TROUBADOUR_H_
