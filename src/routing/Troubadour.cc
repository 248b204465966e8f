/*
 * Turns named navigation messages into lists of WAV paths and hands them to the sound player.
 * load() reads the file patterns of each message into templates_, one list for the voice's
 * language and one for the document's default. A message is then built under an id: storeMessage()
 * opens it, compose() appends the files of one or more phrases, and play() hands over the list and
 * forgets the id. say() does all three for a single phrase.
 */
#include "routing/Troubadour.h"

#include <exception>

#include "foundation/number_text.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/site_log.h"
#include "foundation/split_wide.h"
#include "foundation/text_conversion.h"
#include "routing/ASoundsPlayer.h"

namespace {

constexpr char kJobName[] = "navigation";
constexpr std::u16string_view kAnyOther = u"any_other";

const int32_t* findParameter(std::u16string_view name, const MessageParameters& parameters) {
  // With two parameters of one name the first counts. The pointer leads into the caller's list and
  // is good only as long as that list.
  for (const MessageParameter& parameter : parameters) {
    if (parameter.first == name) return &parameter.second;
  }
  return nullptr;
}

// Whether a set whose "languages" are `entries` serves `language`, which
// earlier sets served when `found`.
bool serves(const std::vector<std::u16string>& entries, const std::u16string& language, bool found) {
  // An exact entry serves even when an earlier set did; any_other only fills a gap. Entries
  // "de,any_other" serve "fr" while nothing has been found for it, and no longer afterwards.
  for (const std::u16string& entry : entries) {
    if (entry == language || (entry == kAnyOther && !found)) return true;
  }
  return false;
}

}  // namespace

Troubadour::Troubadour(sound::ASoundsPlayer& player) : player_(player) {}

bool Troubadour::load(const std::u16string& language, const std::u16string& path) {
  std::u16string voiceLanguage = language.empty() || language == u"locale_default" ? u"en" : language;
  try {
    beacon::Doc doc;
    doc.open(path);
    beacon::ROperator set(doc, u"/manoeuvres_set");
    std::u16string defaultLanguage = set.getString(u"/default_language", std::nothrow);
    bool voiceFound = false;
    bool defaultFound = false;
    // Voice and default language are looked for in one pass, which ends as soon as both have a
    // set; one set may serve both.
    for (; set.isValid() && !(voiceFound && defaultFound); set.next()) {
      std::vector<std::u16string> entries = nolt::splitWide(set.getString(u"languages", std::nothrow), u",", true);
      bool forVoice = serves(entries, voiceLanguage, voiceFound);
      bool forDefault = serves(entries, defaultLanguage, defaultFound);
      if (!forVoice && !forDefault) continue;
      loadManoeuvreSet(set, forVoice, forDefault);
      voiceFound = voiceFound || forVoice;
      defaultFound = defaultFound || forDefault;
    }
    // True means that the document was read through, not that a set for the language was found.
    return true;
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("", e.what());
  }
  return false;
}

void Troubadour::loadManoeuvreSet(const beacon::ROperator& set, bool toVoice, bool toDefault) {
  // Exceptions are caught per set, so a broken one keeps the messages read before the failure and
  // load() goes on with the next set.
  try {
    for (beacon::ROperator manoeuvre = beacon::ROperator::atRelativePath(set, u"manoeuvre"); manoeuvre.isValid();
         manoeuvre.next()) {
      std::string name = nolt::toNarrow(manoeuvre.getString(u"type", std::nothrow));
      // The files are gathered here first; if reading one throws, the lists already stored for
      // this message are untouched.
      Templates files;
      for (beacon::ROperator file = beacon::ROperator::atRelativePath(manoeuvre, u"file"); file.isValid();
           file.next()) {
        files.push_back(file.textRequired());
      }
      // A new message keeps empty lists for the languages the set does not serve.
      auto entry = templates_.try_emplace(name).first;
      // The entry may come from an earlier set. Only the list of a language served now is
      // replaced, so a set for the default language leaves the voice's files alone.
      if (toVoice) entry->second.voice = files;
      if (toDefault) entry->second.fallback = files;
    }
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("", e.what());
  }
}

uint32_t Troubadour::storeMessage() {
  uint32_t id = nextMessageId_++;
  // The lookup creates the empty list; without it compose() and play() would not know the id.
  messages_[id];
  return id;
}

bool Troubadour::compose(uint32_t id, const std::string& name, const MessageParameters& parameters) {
  auto message = messages_.find(id);
  if (message == messages_.end()) return false;
  std::vector<std::u16string> files = filesOfMessage(name, parameters);
  // Files go behind those already there, so several phrases form one job. A name without templates
  // adds nothing and still counts as composed.
  message->second.insert(message->second.end(), files.begin(), files.end());
  return true;
}

bool Troubadour::say(const std::string& name, int mode, const MessageParameters& parameters) {
  uint32_t id = storeMessage();
  bool composed = compose(id, name, parameters);
  // Played even when composing failed, because play() is also what removes the message from the
  // table.
  bool played = play(id, mode);
  return composed && played;
}

bool Troubadour::appendPhrase(const std::string& name, uint32_t id, const MessageParameters& parameters) {
  return compose(id, name, parameters);
}

bool Troubadour::play(uint32_t id, int mode) {
  auto message = messages_.find(id);
  if (message == messages_.end()) return false;
  // A message without files is not handed to the player, yet it is removed and counts as played.
  if (!message->second.empty()) player_.play(kJobName, message->second, mode);
  messages_.erase(message);
  return true;
}

std::vector<std::u16string> Troubadour::filesOfMessage(const std::string& name,
                                                       const MessageParameters& parameters) const {
  std::vector<std::u16string> files;
  auto entry = templates_.find(name);
  if (entry == templates_.end()) return files;
  // The fallback is chosen per message, so a voice that lacks some messages speaks those in the
  // default language.
  const Templates& patterns = entry->second.voice.empty() ? entry->second.fallback : entry->second.voice;
  files.reserve(patterns.size());
  for (const std::u16string& pattern : patterns) files.push_back(fileNameOf(pattern, parameters));
  return files;
}

std::u16string Troubadour::fileNameOf(std::u16string_view pattern, const MessageParameters& parameters) const {
  // Each pattern gives one path: its comma-separated parts are joined without the commas. With
  // DISTANCE 300 and metric units "in,%DISTANCE_AND_UNIT" becomes the voice folder followed by
  // "in300m.wav".
  std::u16string name = voiceFolder_;
  while (true) {
    size_t comma = pattern.find(u',');
    std::u16string_view part = pattern.substr(0, comma);
    if (!part.empty() && part.front() == u'%') {
      appendReplacement(name, part, parameters);
    } else {
      name += part;
    }
    if (comma == std::u16string_view::npos) break;
    pattern.remove_prefix(comma + 1);
  }
  name += u".wav";
  return name;
}

void Troubadour::appendReplacement(std::u16string& name, std::u16string_view part,
                                   const MessageParameters& parameters) const {
  if (part == u"%DISTANCE_AND_UNIT") {
    const int32_t* distance = findParameter(u"DISTANCE", parameters);
    // A missing distance reads like one of zero or less. In metric units 800 gives "800m" and 2500
    // gives "2km", as the division drops the rest.
    if (distance == nullptr || *distance <= 0) {
      name += u"now";
    } else if (*distance >= 1000) {
      name += nolt::formatInt(*distance / 1000);
      name += imperial_ ? u"ml" : u"km";
    } else {
      name += nolt::formatInt(*distance);
      name += imperial_ ? u"yd" : u"m";
    }
  } else if (part == u"%UNIT") {
    name += imperial_ ? u"yd" : u"m";
  } else {
    // The name follows the percent sign: "%EXIT" with EXIT = 3 adds "3".
    name += parameterText(part.substr(1), parameters);
  }
}

std::u16string Troubadour::parameterText(std::u16string_view name, const MessageParameters& parameters) {
  const int32_t* value = findParameter(name, parameters);
  // An unknown parameter adds no text, so the path is still built, only without that part.
  return value == nullptr ? std::u16string() : nolt::formatInt(*value);
}
