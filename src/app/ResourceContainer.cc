/*
 * Brings up the program's services in two stages and holds them afterwards. The constructor opens
 * the atlas, the user's settings, the language library and the translator; loadResources then
 * builds the style, search, database, map and user object services, which are made from one
 * another and so depend on their order. Owning pointers keep the services alive, while inUse_
 * holds the plain pointers the code works with. A start-up problem with the user's folder or
 * settings is reported, shown in a message dialog and then thrown. saveAll writes the view state,
 * user objects and settings back.
 */
#include "app/ResourceContainer.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <vector>

#include "app/Aurora.h"
#include "app/CanvasGapi.h"
#include "app/EntryPoint.h"
#include "app/MessageDialog.h"
#include "app/SaveStep.h"
#include "app/ScreenMetrics.h"
#include "app/SearchDatabase.h"
#include "app/TranslatorRC.h"
#include "app/UserSettingsFile.h"
#include "app_core/TranslateCbk.h"
#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/logger.h"
#include "foundation/registry_settings.h"
#include "foundation/settings/abandoned_saves.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/site_log.h"
#include "foundation/unit_convertor.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/SearchRelations.h"
#include "mapview/map_view.h"
#include "platform_gui/skin_library.h"
#include "platform/text_codec.h"
#include "query_core/base.h"
#include "routing/SoundsPlayer.h"
#include "search/DetailsMerger.h"
#include "search/JunctioniserCbk.h"
#include "search/PolylineReader.h"
#include "storage/driver_ttr.h"
#include "userobjects/user_object_manager.h"

namespace korvane {
namespace {

// The one settings version this program reads.
constexpr int kAcceptedSettingsVersions[] = {7101};
// Text ids for the translator. showStartMessage uses 227 as its caption, and refuseSettings ends
// its message with 491 after a lead text such as 385 or 490.
constexpr uint32_t kWarningCaptionText = 227;
constexpr uint32_t kIncompatibleSettingsText = 385;
constexpr uint32_t kUnreadableSettingsText = 490;
constexpr uint32_t kStartAfreshText = 491;
constexpr uint32_t kUnwritableFolderText = 492;
constexpr uint32_t kUnwritableSettingsText = 495;
constexpr uint32_t kEmptyKeyText = 496;

// The search configuration's translation callback over the translator.
class TranslateProxy : public TranslateCbk {
 public:
  explicit TranslateProxy(TranslatorRC& translator) : translator_(translator) {}
  std::u16string translate(const std::u16string& source) override { return translator_.translateText(source); }

 private:
  // Borrowed, so the translator must outlive the proxy; loadServices makes one on the stack just
  // for its initSearchConfig call.
  TranslatorRC& translator_;
};

// The language of "locale_default": the first two letters of LC_ALL,
// LC_MESSAGES or LANG (the first set), lower-cased; "en" for none, "C" and
// "POSIX".
std::u16string systemLanguage() {
  // A variable set to the empty string counts as not set, and the next one is tried. With LC_ALL
  // empty and LC_MESSAGES "de_DE.UTF-8" the answer is "de".
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string locale = value;
    // The first variable with a value decides: "C.UTF-8" or a single character gives "en" at once,
    // without a look at the variables after it.
    if (locale == "C" || locale.rfind("C.", 0) == 0 || locale == "POSIX" || locale.size() < 2) return u"en";
    std::u16string language;
    for (int i = 0; i < 2; ++i) {
      // Only A to Z are changed, whatever the C locale. Other characters pass through as they are,
      // and loadLanguage turns such a result down with isLanguageId.
      char c = locale[i];
      language += static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return language;
  }
  return u"en";
}

std::u16string documentValue(const beacon::Doc& document, std::u16string_view path,
                             std::u16string_view defaultValue) {
  return beacon::ROperator(document, u"/").getStringOr(path, defaultValue, std::nothrow);
}

// The first three numbers of the kernel release: "OS version: %ls %d.%d
// build: %d" with no platform name.
void logSystemVersion() {
  int major = 0, minor = 0, build = 0;
  utsname name{};
  // sscanf stops at the first part that does not fit and leaves the remaining numbers at 0:
  // "6.8.0-45-generic" gives 6, 8, 0 and "6.8-rc1" gives 6, 8, 0 too. A failed uname logs zeros.
  if (uname(&name) == 0) std::sscanf(name.release, "%d.%d.%d", &major, &minor, &build);
  logDump(Logger::instance(), u"OS version: %ls %d.%d build: %d", u"", major, minor, build);
}

// Hands `service` to its owner and answers it, for the context's pointer
// in use.
template <typename T>
T* keep(std::unique_ptr<T>& owner, std::unique_ptr<T> service) {
  // The pointer is read from the owner, as `service` is null after the move. A service the owner
  // held before is destroyed here.
  owner = std::move(service);
  return owner.get();
}

}  // namespace

// The check made before a language becomes part of a library's file name: "de" passes, while "DE",
// "deu" and "d/" do not.
bool isLanguageId(std::u16string_view language) {
  return language.size() == 2 && language[0] >= u'a' && language[0] <= u'z' && language[1] >= u'a' &&
         language[1] <= u'z';
}

// Opens the library just to see whether it loads and drops it again at once. "en" needs no library
// of its own, because loadLanguage serves it from the general "localisation" one.
bool hasLanguageLibrary(const std::u16string& language) {
  if (!isLanguageId(language)) return false;
  if (language == u"en") return true;
  std::string error;
  return platform::LanguageLibrary::open(
             platform::utf16ToUtf8(appDirectoryPath()) + "localisation_" + platform::utf16ToUtf8(language), error) !=
         nullptr;
}

magma::MpvIdsEx EnrichHouseNumbersCbk::entityRecord(const magma::MpvIds& ids) {
  return userObjects_.entityInfo(ids);
}

ResourceContainer::ResourceContainer() = default;

ResourceContainer::ResourceContainer(Aurora& aurora, AKorvaneApplication& application,
                                     platform::WindowHandle mainWindow, std::u16string programModule,
                                     platform::SkinLibrary& skinLibrary) {
  inUse_.mainWindow = mainWindow;
  inUse_.skinLibrary = &skinLibrary;
  inUse_.programModule = std::move(programModule);
  inUse_.aurora = &aurora;
  inUse_.application = &application;
  const std::u16string atlasFile = RegistrySettings::instance().value(u"Atlas");
  if (atlasFile.empty()) NOLT_THROW(nolt::exception, "IDC not located");
  inUse_.atlas = keep(ownedAtlas_, std::make_unique<AtlasTree>(atlasFile));
  // A first selection, from the registry. selectRegions chooses again once the settings are read,
  // unless they ask for "allmaps".
  atlas()->setSelectionById(RegistrySettings::instance().value(u"maps"), 1);
  atlas()->selectAll(AtlasSheet::kOn);

  // Until the settings are read, and when they cannot be, every setting
  // reads as its default: the language too, for the message screens below.
  inUse_.settingsDocument = keep(ownedSettings_, beacon::createDoc(1));
  const UserFolder userFolder = findUserFolder();
  std::u16string settingsFile;
  // Faults are only noted at this point. Their message screens need the translator, which needs
  // the language library, which loadLanguage picks by the settings; so the refusals wait until
  // those exist.
  std::string creationFault;
  std::string settingsFault;
  int settingsVersion = 0;
  if (userFolder.writable) {
    beacon::removeAbandonedSaves(userFolder.path);
    // Only the file name comes from the atlas; the folder is the user's own.
    settingsFile = userFolder.path + filedriver::FilePath(atlas()->appSetting(u"sfs_settings")).fileName(false);
    const std::u16string defaultsFile = atlas()->appSetting(u"sfs_settings_def");
    const std::unique_ptr<beacon::Doc> defaults = openSettingsDefaults(defaultsFile);
    creationFault = createUserSettings(settingsFile, defaultsFile);
    // The file is opened only if its creation reported no fault, so at most one of the two fault
    // texts is set.
    if (creationFault.empty()) settingsFault = openUserSettings(*settingsDocument(), settingsFile, defaults.get());
    if (creationFault.empty() && settingsFault.empty()) {
      // Read before the defaults could add a version the file never had.
      settingsVersion = beacon::ROperator(*settingsDocument(), u"/").getInt(u"/settings_version", 0, std::nothrow);
      if (defaults) completeFromDefaults(*settingsDocument(), *defaults);
      // Runs after the defaults are merged in, so that a region choice found only there counts as
      // well.
      selectRegions();
    }
    settingsDocument()->setPrivate();
  }

  loadLanguage();
  logDump(Logger::instance(), u"Version: %ls", versionText().c_str());
  logSystemVersion();
  inUse_.translator = keep(ownedTranslator_, std::make_unique<TranslatorRC>(languageLibrary()));
  // The order matters. Each refusal ends in a throw, and an unwritable folder or a file fault
  // leaves settingsVersion at 0; were the version checked first, the user would be told of
  // incompatible settings instead of the real cause.
  if (!userFolder.writable) refuseUserFolder(userFolder.path, userFolder.reason);
  if (!creationFault.empty()) refuseSettingsFile(settingsFile, creationFault);
  if (!settingsFault.empty()) {
    refuseSettings(settingsFile, kUnreadableSettingsText, settingsFault, "settings not readable");
  }
  checkSettingsVersion(settingsVersion, settingsFile);
  inUse_.detailsMerger = keep(ownedDetailsMerger_, std::make_unique<search::DetailsMerger>());
}

// Defaulted here, where the headers of the owned services are included, because unique_ptr needs
// the complete type to delete its object.
ResourceContainer::~ResourceContainer() = default;

// Tries the library of the chosen language first, then the general one, and throws if neither
// opens. inUse_.language changes only when the language's own library loaded: for "de" without a
// localisation_de the texts come from "localisation" and the language stays as it was.
void ResourceContainer::loadLanguage() {
  std::u16string language = setting(u"/APP/language", u"locale_default");
  if (language == u"locale_default") language = systemLanguage();
  if (!isLanguageId(language)) {
    // Anything else would name a file of its own choosing.
    logWarning(Logger::instance(), false, u"Language '%ls' is not two lower-case letters; the general one is used",
               language.c_str());
    language = u"en";
  }
  const std::string folder = platform::utf16ToUtf8(appDirectoryPath());
  std::string error;
  if (language != u"en") {
    ownedLanguage_ = platform::LanguageLibrary::open(folder + "localisation_" + platform::utf16ToUtf8(language), error);
    if (ownedLanguage_) inUse_.language = language;
  }
  if (!ownedLanguage_) ownedLanguage_ = platform::LanguageLibrary::open(folder + "localisation", error);
  if (!ownedLanguage_) NOLT_THROW(nolt::exception, "cannot load the localisation library");
  inUse_.languageLibrary = ownedLanguage_.get();
}

void ResourceContainer::selectRegions() {
  // The regions chosen on the region screen: exactly those are in use.
  const std::u16string regions = setting(u"/APP/selected_regions", u"allmaps");
  if (regions != u"allmaps") {
    atlas()->selectMaps(regions);
    atlas()->selectAll(AtlasSheet::kOn);
  }
}

// A file without a version reads as 0 and is refused like one with a wrong number; only 7101
// passes.
void ResourceContainer::checkSettingsVersion(int version, const std::u16string& settingsFile) {
  for (int accepted : kAcceptedSettingsVersions) {
    if (version == accepted) return;
  }
  refuseSettings(settingsFile, kIncompatibleSettingsText, "its version " + std::to_string(version) + " is not accepted",
                 "settings not compatible");
}

// Reports the problem with its technical reason, shows the user the translated lead text, file
// name and optional detail line, and then throws, so callers need no return after it. The
// translator must exist by then.
void ResourceContainer::refuseSettings(const std::u16string& settingsFile, uint32_t leadText,
                                       const std::string& reason, const char* failure, const std::u16string& detail) {
  // The file stays as it is: the user may still want what it holds.
  reportStartProblem(u"The settings file '" + settingsFile + u"' cannot be read: " + platform::utf8ToUtf16(reason) +
                     u". Started with --default, the program begins with the default settings: it moves " +
                     resetFileNames() +
                     u" from that folder into its folder ConfigBackup/, where the files of an earlier --default are "
                     u"kept under a number (settings.1.xml).");
  showStartMessage(translator()->translateId(leadText) + u"\n" + settingsFile +
                   (detail.empty() ? u"" : u"\n" + detail) + u"\n\n" + translator()->translateId(kStartAfreshText));
  // Passed through "%s" so that a percent sign in the text would not be taken as a format.
  NOLT_THROW(nolt::exception, "%s", failure);
}

// A missing key and an empty value are treated alike: both end in refuseSettings, so a caller that
// gets an answer has a non-empty one. The report names the key in English, the dialog through text
// 496 followed by the path.
std::u16string ResourceContainer::requiredSetting(std::u16string_view path) {
  std::u16string value = setting(path, u"");
  if (value.empty()) {
    refuseSettings(settingsDocument()->fileName(), kUnreadableSettingsText,
                   "its key " + platform::utf16ToUtf8(path) + " has no value", "settings not readable",
                   translator()->translateId(kEmptyKeyText) + u" " + std::u16string(path));
  }
  return value;
}

void ResourceContainer::refuseUserFolder(const std::u16string& folder, const std::string& reason) {
  // An empty folder means that none could be named, so the message gives the two environment
  // variables instead. The reason is put in brackets only if there is one.
  const std::u16string named = folder.empty() ? u"(no $XDG_CONFIG_HOME or $HOME)" : folder;
  const std::u16string why = reason.empty() ? u"" : u" (" + platform::utf8ToUtf16(reason) + u")";
  reportStartProblem(u"The per-user folder " + named + u" cannot be written" + why +
                     u": the settings and the user's documents are kept there.");
  showStartMessage(translator()->translateId(kUnwritableFolderText) + u"\n" + named + why);
  NOLT_THROW(nolt::exception, "per-user folder not writable");
}

void ResourceContainer::refuseSettingsFile(const std::u16string& settingsFile, const std::string& reason) {
  // The constructor calls this only with a non-empty fault, so the brackets are added without a
  // test.
  const std::u16string why = u" (" + platform::utf8ToUtf16(reason) + u")";
  reportStartProblem(u"The settings file '" + settingsFile + u"' cannot be created" + why + u".");
  showStartMessage(translator()->translateId(kUnwritableSettingsText) + u"\n" + settingsFile + why);
  NOLT_THROW(nolt::exception, "settings file not writable");
}

// Runs while the constructor is still at work, so the dialog gets a context that has its main
// window, skin library and translator but none of the services of loadServices. Being modal, it is
// closed before the caller goes on to throw.
void ResourceContainer::showStartMessage(const std::u16string& text) {
  MessageDialog message(*this, Dialog::kNextOnly, 0);
  message.setTexts(translator()->translateId(kWarningCaptionText), text);
  message.showModal(mainWindow());
}

// Lets a nolt::exception through after logging this place, and turns other standard exceptions
// into one with a general text, so that callers have a single type to catch. The original what()
// text is not carried over.
void ResourceContainer::loadResources() {
  try {
    loadServices();
  } catch (const nolt::exception&) {
    nolt::logThrowSite(__FILE__, __LINE__);
    throw;
  } catch (const std::exception&) {
    NOLT_THROW(nolt::exception, "cannot init map resources");
  }
}

void ResourceContainer::selectVoice() {
  const std::u16string sounds = atlas()->appSetting(u"sounds");
  // An empty folder would search the current one.
  if (sounds.empty()) return;
  std::vector<std::u16string> voices;
  findFilesRecursive(filedriver::FilePath(sounds).withSeparator(), u"sounds.tm6", voices);
  if (voices.empty()) return;
  // The first voice found is the fallback. It is also the answer when it is the only one, without
  // a look at the setting.
  inUse_.voiceFolder = filedriver::FilePath(voices.front()).directory();
  if (voices.size() == 1) return;
  const std::u16string wanted = setting(u"/APP/sounds", u"locale_default");
  for (const std::u16string& file : voices) {
    std::unique_ptr<beacon::Doc> voice = beacon::createDoc(1);
    try {
      voice->open(file);
    } catch (const nolt::exception& e) {
      NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
      // A voice file that cannot be opened is logged and passed over, so that it does not end the
      // search for the wanted one.
      continue;
    }
    // A voice matches by its id or by its language, and the first match in the order found wins. A
    // file without /lang reads as "XX".
    if (documentValue(*voice, u"/id", u"") == wanted || documentValue(*voice, u"/lang", u"XX") == wanted) {
      inUse_.voiceFolder = filedriver::FilePath(file).directory();
      return;
    }
  }
}

// Each keep sets the inUse_ pointer that the accessors in later lines read, so a step may move
// only behind what it uses: the map view needs the style, search and canvas, the user objects need
// the map view, and the entity polylines and junction callback need the user objects.
void ResourceContainer::loadServices() {
  selectVoice();
  inUse_.soundPlayer = keep(ownedSoundPlayer_, std::make_unique<sound::SoundsPlayer>());
  inUse_.styleDocument = keep(ownedStyle_, beacon::createDoc(1));
  loadMapStyle();

  inUse_.searchConfig = keep(ownedSearchConfig_, std::make_unique<tie_deps::DbsConfig>());
  {
    TranslateProxy proxy(*translator());
    initSearchConfig(*searchConfig(), *atlas(), proxy);
  }
  inUse_.databaseDriver = keep(ownedDatabaseDriver_, createDatabaseDriver(*atlas()));
  inUse_.database = keep(ownedDatabase_, std::make_unique<tie::base>());
  inUse_.searchRelations =
      keep(ownedSearchRelations_, openSearchTables(*searchConfig(), *database(), *databaseDriver()));

  inUse_.unitConvertor = keep(ownedUnitConvertor_, std::make_unique<nolt::UnitConvertor>());
  // Only the exact value "metric" selects metric units; an empty or different one gives imperial.
  unitConvertor()->selectSystem(setting(u"/APP/unitsystem", u"") == u"metric" ? nolt::UnitConvertor::kMetric
                                                                              : nolt::UnitConvertor::kImperial);

  inUse_.mapCanvas = keep(ownedMapCanvas_, aurora()->createMapSurface());
  inUse_.mapView = keep(ownedMapView_, mapview::createMapView(*atlas(), *styleDocument(), *settingsDocument(),
                                                              searchConfig(), database(), *mapCanvas()));
  inUse_.userObjects =
      keep(ownedUserObjects_,
           usr::createUserObjectManager(*atlas(), *database(), *searchConfig(), mapView()->dataProvider(),
                                        mapView()->categorySet(), mapView()->viewCore(), mapView()->rendererSetup()));

  inUse_.entityPolylines =
      keep(ownedEntityPolylines_, std::make_unique<search::FinderPolylines>(userObjects()->entityReader()));
  // The merger has existed since the constructor, but its reader comes from the user objects,
  // which are made only now.
  detailsMerger()->setEntityReader(entityPolylines());
  inUse_.houseNumbersCbk = keep(ownedHouseNumbersCbk_, std::make_unique<EnrichHouseNumbersCbk>(*userObjects()));
  inUse_.junctionCbk =
      keep(ownedJunctionCbk_, std::make_unique<SearchWizard::JunctioniserCbk>(*database(), *searchConfig(), *atlas(),
                                                                              entityPolylines(), houseNumbersCbk()));
}

// Builds the atlas key from two choices, night suffix first: by night on a large screen it is
// "mpv_map_nm_vga", by day on a small one "mpv_map". The file is opened into the existing
// document, so the map view's reference to it stays valid.
void ResourceContainer::loadMapStyle() {
  std::u16string key = nightMode() ? u"mpv_map_nm" : u"mpv_map";
  if (isLargeScreen()) key += u"_vga";
  styleDocument()->open(atlas()->appSetting(key));
}

void ResourceContainer::setNightMode(bool on) {
  // Set before the reload, as loadMapStyle picks the key by it. The style document must already
  // exist, so loadServices comes first.
  inUse_.nightMode = on;
  loadMapStyle();
}

// Made on the first call and kept, so later callers share one wizard. It dereferences the database
// and search configuration, and therefore needs loadServices to have run.
SearchWizard& ResourceContainer::searchWizard() {
  if (!searchWizard_) {
    searchWizard_ =
        std::make_unique<SearchWizard>(*database(), *searchConfig(), *atlas(), houseNumbersCbk(), junctionCbk());
    searchWizard_->setDetailsMerger(detailsMerger());
    searchWizard_->setTranslator(translator(), 319);
  }
  return *searchWizard_;
}

EntityTextTables& ResourceContainer::entityTextTables() {
  if (!entityTextTables_) entityTextTables_ = std::make_unique<EntityTextTables>();
  return *entityTextTables_;
}

// A library that is not there leaves its part empty, as in "(gfx./loc.)". The constructor logs
// this text after loadLanguage so that the language part is filled in.
std::u16string ResourceContainer::versionText() const {
  const std::string skin = skinLibrary() != nullptr ? skinLibrary()->version() : "";
  const std::string language = languageLibrary() != nullptr ? languageLibrary()->version() : "";
  return u"v." + platform::utf8ToUtf16(AMBREL_VERSION) + u" (gfx." + platform::utf8ToUtf16(skin) + u"/loc." +
         platform::utf8ToUtf16(language) + u")";
}

// The step stands to the left of && so that it runs even when an earlier one failed; the other way
// round, one failure would skip the saves after it. The null tests allow a call before
// loadServices has made the map view and user objects. The settings come last, after saveViewState
// has run on a map view created with that same document.
bool ResourceContainer::saveAll() {
  bool saved = true;
  if (mapView() != nullptr) saved = runSaveStep([this] { mapView()->saveViewState(); }) && saved;
  if (userObjects() != nullptr) saved = runSaveStep([this] { userObjects()->save(); }) && saved;
  if (settingsDocument() != nullptr) saved = runSaveStep([this] { settingsDocument()->save(); }) && saved;
  return saved;
}

std::u16string ResourceContainer::setting(std::u16string_view path, std::u16string_view defaultValue) const {
  return documentValue(*settingsDocument(), path, defaultValue);
}

bool ResourceContainer::canSendToBackground() const {
  // A missing key counts as "yes"; a value other than exactly "yes", such as "Yes" or "1", means
  // no.
  return setting(u"/APP/can_send_to_background", u"yes") == u"yes";
}

}  // namespace korvane
