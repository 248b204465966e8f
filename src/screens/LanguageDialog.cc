/*
 * Lets the user pick a language, then a voice, and saves both picks together. createPages builds
 * and fills both lists up front; onNext first swaps page 0 for page 1, and on page 1 stores the
 * choice and ends the dialog, while onBack returns to page 0. Nothing is written between the
 * steps: the picks live only as the selected row keys of the two lists, which storeChoice reads at
 * the end.
 */
#include "screens/LanguageDialog.h"

#include <algorithm>
#include <memory>

#include "app/ListViewPage.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/logger.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/site_log.h"
#include "mapdata/AtlasTree.h"
#include "platform_gui/dialogs.h"
#include "platform/text_codec.h"
#include "screens/SaveFailureMessage.h"

namespace korvane {
namespace {

constexpr uint32_t kLanguageTitle = 341;
constexpr uint32_t kVoiceTitle = 386;
constexpr uint32_t kSystemDefaultText = 399;
constexpr uint32_t kRestartText = 342;
// Serves as the key of the first row in both lists and as the value read for an absent setting, so
// a setting never written selects that row. The two uses must stay equal.
constexpr std::u16string_view kSystemDefault = u"locale_default";
constexpr std::u16string_view kNoLanguage = u"XX";

struct AtlasLanguage {
  std::u16string id;
  std::u16string name;
};

// The atlas's "language" settings in document order.
std::vector<AtlasLanguage> atlasLanguages(const AtlasTree& atlas) {
  const std::vector<std::u16string> ids = atlas.appSettingPaths(u"language", u"id");
  const std::vector<std::u16string> names = atlas.appSettingPaths(u"language", u"name");
  std::vector<AtlasLanguage> languages;
  // Ids and names are paired by position. With three ids and two names the third language is kept
  // with an empty name, so a short name list neither drops a language nor reads past its end.
  for (size_t n = 0; n < ids.size(); ++n) languages.push_back({ids[n], n < names.size() ? names[n] : u""});
  return languages;
}

// Row keys are narrow: UTF-8 of the ids.
std::string narrow(std::u16string_view text) { return platform::utf16ToUtf8(text); }
std::u16string wide(const std::string& text) { return platform::utf8ToUtf16(text); }

}  // namespace

LanguageDialog::LanguageDialog(ResourceContainer& context) : Wizard(context, kThreeButtonHost) {}

void LanguageDialog::createPages() {
  auto languages = std::make_unique<ListViewPage>(context(), false);
  auto voices = std::make_unique<ListViewPage>(context(), false);
  // The plain pointers are taken before the moves, because addPage takes over the pages and the
  // local unique_ptrs are empty afterwards.
  languages_ = languages.get();
  voices_ = voices.get();
  addPage(std::move(languages));
  addPage(std::move(voices));
  languages_->setTitleById(kLanguageTitle);
  voices_->setTitleById(kVoiceTitle);
  fillLanguages();
  fillVoices();
  languages_->setRowClickedEvent(&languageClicked_);
  languages_->setRowActivatedEvent(&languageActivated_);
  setCurrentPage(0);
}

void LanguageDialog::fillLanguages() {
  languages_->addRow(context().translator()->translateId(kSystemDefaultText), narrow(kSystemDefault), u"", 0, 0, {});
  for (const AtlasLanguage& language : atlasLanguages(*context().atlas())) {
    // Only ids that name a library file of their own are offered.
    if (hasLanguageLibrary(language.id)) languages_->addRow(language.name, narrow(language.id), u"", 0, 0, {});
  }
  languages_->selectKey(narrow(context().setting(u"/APP/language", kSystemDefault)));
}

void LanguageDialog::fillVoices() {
  voices_->addRow(context().translator()->translateId(kSystemDefaultText), narrow(kSystemDefault), u"", 0, 0, {});
  const std::u16string folder = context().atlas()->appSetting(u"sounds");
  // An empty folder would search the current one.
  const std::vector<Voice> found = folder.empty() ? std::vector<Voice>() : findVoices(folder);
  // The atlas order decides the row order, and the found voices are grouped under their language.
  // A voice whose language the atlas does not list gets no row.
  for (const AtlasLanguage& language : atlasLanguages(*context().atlas())) {
    // A voice's key may be its language id, which the program reads as one.
    if (!isLanguageId(language.id)) continue;
    for (const Voice& voice : found) {
      if (voice.lang != language.id) continue;
      std::u16string text = language.name;
      // Language "English" with voice name "V1" and sex "f" shows as "English: V1 / f"; a voice
      // with neither text shows as "English" alone.
      if (!voice.name.empty() || !voice.sex.empty()) text += u": " + voice.name + u" / " + voice.sex;
      // A voice without an id is keyed by its language: language "de" and no id give the key "de",
      // which storeChoice later writes to "/APP/sounds".
      voices_->addRow(text, narrow(voice.id.empty() ? language.id : voice.id), u"", 0, 0, {});
    }
  }
  voices_->selectKey(narrow(context().setting(u"/APP/sounds", kSystemDefault)));
}

std::vector<LanguageDialog::Voice> LanguageDialog::findVoices(const std::u16string& folder) {
  std::vector<std::u16string> files;
  findFilesRecursive(filedriver::FilePath(folder).withSeparator(), u"sounds.tm6", files);
  std::vector<Voice> voices;
  for (const std::u16string& file : files) {
    std::unique_ptr<beacon::Doc> document = beacon::createDoc(1);
    try {
      document->open(file);
    } catch (const nolt::exception& e) {
      NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
      logWarning(Logger::instance(), false, u"Voice document '%ls' cannot be read; it is skipped", file.c_str());
      continue;
    }
    const beacon::ROperator root(*document, u"/");
    Voice voice{root.getStringOr(u"/lang", kNoLanguage, std::nothrow), root.getStringOr(u"/id", u"", std::nothrow),
                root.getStringOr(u"/sex", u"", std::nothrow), root.getStringOr(u"/name", u"", std::nothrow)};
    // The default for a missing "/lang" is the same "XX" a document may state itself, so one test
    // drops both cases.
    if (voice.lang == kNoLanguage) continue;
    // The comparison covers all four texts, so the same voice found in two subfolders keeps only
    // its first place, while a different sex or name makes a second entry.
    if (std::find(voices.begin(), voices.end(), voice) == voices.end()) voices.push_back(voice);
  }
  return voices;
}

void LanguageDialog::onInit(platform::WindowHandle) {
  enableButton1007(false);
  // Next needs a selected language because storeChoice writes nothing for an empty language key.
  enableButton1008(!languages_->selectedKey().empty());
}

void LanguageDialog::onNext(platform::WindowHandle host) {
  if (currentPage() == 0) {
    showVoices();
    return;
  }
  // Storing comes before endDialog because the save and the restart message both take the host
  // window. The dialog then ends whether or not the save succeeded.
  storeChoice(host);
  platform::endDialog(host, 0);
}

void LanguageDialog::showVoices() {
  showPage(0, false);
  setCurrentPage(1);
  showPage(1, true);
  enableButton1007(true);
  // Next is enabled without looking at the voice selection, since storeChoice falls back to the
  // stored voice when no row is selected.
  enableButton1008(true);
}

void LanguageDialog::onBack(platform::WindowHandle) {
  // Page 0 has nothing before it, so the call is ignored there.
  if (currentPage() != 1) return;
  showPage(1, false);
  setCurrentPage(0);
  showPage(0, true);
  enableButton1007(false);
  enableButton1008(true);
}

void LanguageDialog::onOk(platform::WindowHandle host) { platform::endDialog(host, 0); }

void LanguageDialog::storeChoice(platform::WindowHandle host) {
  // Absent settings read as "locale_default". Choosing the default rows on fresh settings
  // therefore counts as no change: nothing is written and no restart message appears.
  const std::u16string storedLanguage = context().setting(u"/APP/language", kSystemDefault);
  const std::u16string storedVoice = context().setting(u"/APP/sounds", kSystemDefault);
  const std::u16string language = wide(languages_->selectedKey());
  std::u16string voice = wide(voices_->selectedKey());
  // A missing voice selection must not block a language change, so the stored voice is written
  // back unchanged beside the new language.
  if (voice.empty()) voice = storedVoice;
  if (language.empty() || voice.empty()) return;
  if (language == storedLanguage && voice == storedVoice) return;
  // Kept at once: the choice applies at the next start, however this run ends.
  if (!saveSettingsNow(context(), host, kSettingsNotSavedText, {{u"/APP/language", language}, {u"/APP/sounds", voice}})) {
    // Without a saved change a restart would show nothing new, so the restart message is left out.
    return;
  }
  MessageDialog message(context(), Dialog::kCloseOnly, 0);
  message.setTextIds(kLanguageTitle, kRestartText);
  message.showModal(host);
}

void LanguageDialog::LanguageClickedEvent::handle(platform::WindowHandle, const std::string&) {
  dialog_.enableButton1008(true);
}

void LanguageDialog::LanguageActivatedEvent::handle(platform::WindowHandle window, const std::string&) {
  // The event receives the window of the list's page, while onNext works on the dialog host, hence
  // the parent.
  dialog_.onNext(platform::getParent(window));
}

}  // namespace korvane
