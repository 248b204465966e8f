// The resource context every screen and controller receives: the shared
// services (documents, atlas, database, search configuration, translator,
// sound player, map canvas and view, user objects, search callbacks), the
// main window, the drawing layer, the application interface and the
// night-mode flag, each read through its accessor.
//
// The program builds it in two stages: the loading constructor (atlas,
// settings, language, translator, version checks) and loadResources (voice,
// sound player, map style, search configuration, database, unit convertor,
// map canvas and view, user objects, search callbacks). The context owns
// every service it loads, and they go with it, each before those it uses. A
// default-made context holds nothing, for screens tested over services of
// their own that the test lends it (servicesForTests).
// Failures are nolt::exceptions thrown after the throw-site log line.
#ifndef AMBREL_APP_RESOURCE_CONTAINER_H_
#define AMBREL_APP_RESOURCE_CONTAINER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "app/EntityTextTables.h"
#include "platform_gui/language_library.h"
#include "platform/window.h"
#include "search/SearchWizard.h"

class AtlasTree;
namespace beacon {
class Doc;
}
namespace canvas {
class CanvasGapi;
}
namespace mapview {
class MapView;
}
namespace nolt {
class UnitConvertor;
}
namespace platform {
class LanguageLibrary;
class SkinLibrary;
}  // namespace platform
namespace search {
class DetailsMerger;
class FinderPolylines;
}
namespace sound {
class SoundsPlayer;
}
namespace tie {
class base;
}
namespace tie_deps {
class DbsConfig;
class SearchRelations;
}  // namespace tie_deps
namespace tie_engine {
class driverTtr;
}
namespace usr {
class AUserObjectManager;
}

namespace korvane {

class AKorvaneApplication;
class Aurora;
class EnrichHouseNumbersCbk;
class TranslatorRC;

// The house-number callback of the search back end: an entity's record as
// the user-object manager knows it.
class EnrichHouseNumbersCbk final : public SearchWizard::HouseNumbersCbk {
 public:
  explicit EnrichHouseNumbersCbk(usr::AUserObjectManager& userObjects) : userObjects_(userObjects) {}
  magma::MpvIdsEx entityRecord(const magma::MpvIds& ids) override;

 private:
  usr::AUserObjectManager& userObjects_;
};

// Two lower-case letters: the only language ids that name a file.
bool isLanguageId(std::u16string_view language);
// "en" (the general library), or a language id whose library opens from
// the program folder.
bool hasLanguageLibrary(const std::u16string& language);

class ResourceContainer {
 public:
  ResourceContainer();
  // Loads the atlas (registry values "Atlas" and "maps"), the user's
  // settings from the per-user folder (copied from the atlas's
  // "sfs_settings_def" when missing, and given the keys of that file it
  // lacks), the language library of "/APP/language" and the translator, and
  // checks "/settings_version". Throws "IDC not located", "cannot load the
  // localisation library", or, after a message screen, "per-user folder not
  // writable", "settings not readable" or "settings not compatible", or the
  // documents' own failures; what was loaded goes with the context then.
  ResourceContainer(Aurora& aurora, AKorvaneApplication& application, platform::WindowHandle mainWindow,
                    std::u16string programModule, platform::SkinLibrary& skinLibrary);
  ~ResourceContainer();
  ResourceContainer(const ResourceContainer&) = delete;
  ResourceContainer& operator=(const ResourceContainer&) = delete;

  // The second stage. A nolt::exception is logged and thrown again; any
  // other failure is logged and becomes "cannot init map resources".
  void loadResources();
  // Opens the file of "mpv_map", "mpv_map_nm" (night), with "_vga" on a
  // large screen, into the style document.
  void loadMapStyle();
  void setNightMode(bool on);
  // The search back end, made on the first call.
  SearchWizard& searchWizard();
  // The tables the screens describe map entities with, made unbound on the
  // first call.
  EntityTextTables& entityTextTables();
  // "v.<program> (gfx.<skin>/loc.<language>)", each "a.b.c" or empty.
  std::u16string versionText() const;
  // The map view's state, the favourites, then the settings document; each
  // runs when an earlier one failed (logged). True when all were saved.
  bool saveAll();
  // A value of the settings document; `defaultValue` when it is empty.
  std::u16string setting(std::u16string_view path, std::u16string_view defaultValue) const;
  // A setting the program cannot start without: when it is empty (or
  // missing), shows the damaged-settings message naming the key and
  // --default, then throws, as an unreadable settings file does.
  std::u16string requiredSetting(std::u16string_view path);
  // "/APP/can_send_to_background" (default "yes") is "yes".
  bool canSendToBackground() const;

  // What the context holds in use, each read through the accessor of its
  // name below. The services it loads, it owns (the unique_ptrs below) and
  // lends to its callers; they are null until loaded. The application layer
  // (`aurora`), the application, the skin library and the main window it
  // borrows from the loading constructor's caller, which keeps them for the
  // context's life. A test lends a default-made context doubles of its own
  // (servicesForTests) and keeps them alive as long.
  struct Services {
    beacon::Doc* styleDocument = nullptr;     // the map style (day or night, normal or VGA)
    beacon::Doc* settingsDocument = nullptr;  // the user's settings
    AtlasTree* atlas = nullptr;
    nolt::UnitConvertor* unitConvertor = nullptr;  // metric or imperial
    tie_engine::driverTtr* databaseDriver = nullptr;
    tie_deps::SearchRelations* searchRelations = nullptr;  // one relation per search table
    tie::base* database = nullptr;
    tie_deps::DbsConfig* searchConfig = nullptr;
    TranslatorRC* translator = nullptr;
    sound::SoundsPlayer* soundPlayer = nullptr;
    search::DetailsMerger* detailsMerger = nullptr;
    canvas::CanvasGapi* mapCanvas = nullptr;
    mapview::MapView* mapView = nullptr;
    usr::AUserObjectManager* userObjects = nullptr;
    search::FinderPolylines* entityPolylines = nullptr;  // the details merger's entity reader
    EnrichHouseNumbersCbk* houseNumbersCbk = nullptr;
    SearchWizard::JunctioniserCbk* junctionCbk = nullptr;
    platform::WindowHandle mainWindow = platform::kNoWindow;
    // The language of the loaded specific library; empty for the general one.
    std::u16string language;
    platform::LanguageLibrary* languageLibrary = nullptr;
    platform::SkinLibrary* skinLibrary = nullptr;
    std::u16string programModule;  // the program's own file; empty: the running program
    Aurora* aurora = nullptr;
    AKorvaneApplication* application = nullptr;
    bool nightMode = false;
    std::u16string voiceFolder;  // folder of the selected voice
  };

  beacon::Doc* styleDocument() const { return inUse_.styleDocument; }
  beacon::Doc* settingsDocument() const { return inUse_.settingsDocument; }
  AtlasTree* atlas() const { return inUse_.atlas; }
  nolt::UnitConvertor* unitConvertor() const { return inUse_.unitConvertor; }
  tie_engine::driverTtr* databaseDriver() const { return inUse_.databaseDriver; }
  tie_deps::SearchRelations* searchRelations() const { return inUse_.searchRelations; }
  tie::base* database() const { return inUse_.database; }
  tie_deps::DbsConfig* searchConfig() const { return inUse_.searchConfig; }
  TranslatorRC* translator() const { return inUse_.translator; }
  sound::SoundsPlayer* soundPlayer() const { return inUse_.soundPlayer; }
  search::DetailsMerger* detailsMerger() const { return inUse_.detailsMerger; }
  canvas::CanvasGapi* mapCanvas() const { return inUse_.mapCanvas; }
  mapview::MapView* mapView() const { return inUse_.mapView; }
  usr::AUserObjectManager* userObjects() const { return inUse_.userObjects; }
  search::FinderPolylines* entityPolylines() const { return inUse_.entityPolylines; }
  EnrichHouseNumbersCbk* houseNumbersCbk() const { return inUse_.houseNumbersCbk; }
  SearchWizard::JunctioniserCbk* junctionCbk() const { return inUse_.junctionCbk; }
  platform::WindowHandle mainWindow() const { return inUse_.mainWindow; }
  const std::u16string& language() const { return inUse_.language; }
  platform::LanguageLibrary* languageLibrary() const { return inUse_.languageLibrary; }
  platform::SkinLibrary* skinLibrary() const { return inUse_.skinLibrary; }
  const std::u16string& programModule() const { return inUse_.programModule; }
  Aurora* aurora() const { return inUse_.aurora; }
  AKorvaneApplication* application() const { return inUse_.application; }
  bool nightMode() const { return inUse_.nightMode; }
  const std::u16string& voiceFolder() const { return inUse_.voiceFolder; }

  // The key servicesForTests asks for. Only its friend makes one, and that
  // is defined for test code alone (tests/support/services_key.h), so the
  // program cannot reach the hook.
  class TestKey {
    friend struct ServicesTestKeyMaker;
    constexpr TestKey() = default;
  };

  // For tests and benchmarks only: what a default-made context holds in
  // use, to lend it doubles (and take them back with null). The program
  // never reassigns a loaded context's services.
  Services& servicesForTests(TestKey) { return inUse_; }

 private:
  void loadLanguage();
  void selectRegions();
  // Each refusal below shows its message screen (title text 227), logs and
  // writes on standard error what is wrong, then throws; the user's files
  // are left as they are.
  void checkSettingsVersion(int version, const std::u16string& settingsFile);
  // `leadText` opens the message, `reason` tells the log why, `failure` is
  // the exception's text; `detail`, when given, is a line of the message
  // below the file's name.
  void refuseSettings(const std::u16string& settingsFile, uint32_t leadText, const std::string& reason,
                      const char* failure, const std::u16string& detail = u"");
  void refuseUserFolder(const std::u16string& folder, const std::string& reason);
  void refuseSettingsFile(const std::u16string& settingsFile, const std::string& reason);
  void showStartMessage(const std::u16string& text);
  void selectVoice();
  void loadServices();

  // The owned services, each declared after those it uses, so that each
  // goes before them. The database closes the driver's relations as it
  // goes; the driver outlives it. The queries of the entity text tables
  // hold relations of the database and count themselves in the search
  // configuration.
  std::unique_ptr<platform::LanguageLibrary> ownedLanguage_;
  std::unique_ptr<beacon::Doc> ownedSettings_;
  std::unique_ptr<AtlasTree> ownedAtlas_;
  std::unique_ptr<TranslatorRC> ownedTranslator_;
  std::unique_ptr<beacon::Doc> ownedStyle_;
  std::unique_ptr<nolt::UnitConvertor> ownedUnitConvertor_;
  std::unique_ptr<sound::SoundsPlayer> ownedSoundPlayer_;
  std::unique_ptr<tie_engine::driverTtr> ownedDatabaseDriver_;
  std::unique_ptr<tie::base> ownedDatabase_;
  std::unique_ptr<tie_deps::DbsConfig> ownedSearchConfig_;
  std::unique_ptr<tie_deps::SearchRelations> ownedSearchRelations_;
  std::unique_ptr<canvas::CanvasGapi> ownedMapCanvas_;
  std::unique_ptr<mapview::MapView> ownedMapView_;
  std::unique_ptr<usr::AUserObjectManager> ownedUserObjects_;
  std::unique_ptr<search::FinderPolylines> ownedEntityPolylines_;
  std::unique_ptr<search::DetailsMerger> ownedDetailsMerger_;
  std::unique_ptr<EnrichHouseNumbersCbk> ownedHouseNumbersCbk_;
  std::unique_ptr<SearchWizard::JunctioniserCbk> ownedJunctionCbk_;
  std::unique_ptr<SearchWizard> searchWizard_;
  std::unique_ptr<EntityTextTables> entityTextTables_;
  Services inUse_;
};

}  // namespace korvane

#endif  // AMBREL_APP_RESOURCE_CONTAINER_H_
