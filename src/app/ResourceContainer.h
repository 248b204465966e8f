// The resource context every screen and controller receives: the shared
// services (documents, atlas, database, search configuration, translator,
// sound player, map canvas and view, user objects, search callbacks), the
// main window, the drawing layer, the application interface and the
// night-mode flag, with plain access. Services marked owned belong to the
// context, which deletes them when it is released; the others are only
// lent to it.
#ifndef AMBREL_APP_RESOURCE_CONTAINER_H_
#define AMBREL_APP_RESOURCE_CONTAINER_H_

#include <string>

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

class ResourceContainer {
 public:
  beacon::Doc* styleDocument = nullptr;     // owned; the map style (day or night, normal or VGA)
  beacon::Doc* settingsDocument = nullptr;  // owned; the user's settings
  AtlasTree* atlas = nullptr;               // owned
  nolt::UnitConvertor* unitConvertor = nullptr;       // owned; metric or imperial
  tie_engine::driverTtr* databaseDriver = nullptr;    // owned
  tie_deps::SearchRelations* searchRelations = nullptr;         // owned; one relation per search table
  tie::base* database = nullptr;                      // owned
  tie_deps::DbsConfig* searchConfig = nullptr;        // owned
  TranslatorRC* translator = nullptr;                 // owned
  sound::SoundsPlayer* soundPlayer = nullptr;         // owned
  search::DetailsMerger* detailsMerger = nullptr;     // owned
  canvas::CanvasGapi* mapCanvas = nullptr;            // owned
  mapview::MapView* mapView = nullptr;                // owned
  usr::AUserObjectManager* userObjects = nullptr;     // owned
  EnrichHouseNumbersCbk* houseNumbersCbk = nullptr;   // owned
  SearchWizard* searchWizard = nullptr;       // owned; made on first use
  SearchWizard::JunctioniserCbk* junctionCbk = nullptr;  // owned
  platform::WindowHandle mainWindow = platform::kNoWindow;
  platform::LanguageLibrary* languageLibrary = nullptr;  // never unloaded
  platform::SkinLibrary* skinLibrary = nullptr;
  std::u16string programModule;  // the program's own file; empty: the running program
  Aurora* aurora = nullptr;
  AKorvaneApplication* application = nullptr;
  bool nightMode = false;
  std::u16string voiceFolder;  // folder of the selected voice
};

}  // namespace korvane

#endif  // AMBREL_APP_RESOURCE_CONTAINER_H_
