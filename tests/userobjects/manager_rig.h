// A user-object manager as the application core builds it: over an atlas
// whose "dbsearch_user" names a folder (so the favourites lie in
// "<per-user folder>favourites/", the per-user folder under a temporary
// XDG_CONFIG_HOME), an empty search configuration and the map view's stack
// of an empty map on a 320 x 240 memory canvas.
#ifndef AMBREL_TESTS_USEROBJECTS_MANAGER_RIG_H_
#define AMBREL_TESTS_USEROBJECTS_MANAGER_RIG_H_

#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/user_folders.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/DbsConfig.h"
#include "platform/text_codec.h"
#include "query_core/base.h"
#include "render/canvas.h"
#include "render/renderer_setup.h"
#include "render/view_core.h"
#include "support/mapdata/atlas_fixture.h"
#include "support/mapdata/dbs_fixture.h"
#include "support/test_support.h"
#include "userobjects/user_entity_core_profile.h"
#include "userobjects/user_entity_icon_profile.h"
#include "userobjects/user_entity_line_profile.h"
#include "userobjects/user_entity_text_profile.h"
#include "userobjects/user_object_manager.h"

namespace uotest {

class ScopedConfigHome {
 public:
  explicit ScopedConfigHome(const std::string& folder) {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old, hadOld_ = true;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  ~ScopedConfigHome() {
    if (hadOld_) {
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};

struct ManagerRig {
  ManagerRig() : provider(categories), view(provider, canvas, setup) {
    UserEntityCoreProfile::resetCategories();
    UserEntityLineProfile::resetStyles();
    UserEntityIconProfile::resetStyles();
    UserEntityTextProfile::resetStyles();
    maps.writeAtlas("", "<dbsearch_user>dbsearch/</dbsearch_user>");
    atlas = maps.open();
    config = dbs_fixture::load(dbs_fixture::document(""));
    view.setProjection("[Null()]", {-100000, -100000, 100000, 100000});
    view.setViewportSize(320, 240);
    view.setViewState(TmPoint<int>{0, 0}, 8000, 0.0);
    view.draw();
    std::u16string user;
    settingsFilePair(u"/nowhere/", user);
    favourites = platform::utf16ToUtf8(user) + "favourites/";
  }

  void start() {
    manager = usr::createUserObjectManager(*atlas, base, *config, provider, categories, view, setup);
  }
  void stop() { manager.reset(); }
  usr::AUserObjectManager& m() { return *manager; }

  testsupport::TempDir home;
  ScopedConfigHome configHome{home.path()};
  atlas_fixture::Folder maps;
  std::unique_ptr<AtlasTree> atlas;
  tie::base base;
  std::unique_ptr<tie_deps::DbsConfig> config;
  magma::CategorySet categories;
  magma::DataProvider provider;
  ptolemaios::RendererSetup setup;
  ptolemaios::MemoryCanvas canvas;
  crust::ViewCore view;
  std::string favourites;  // the favourites folder, with its trailing "/"
  std::unique_ptr<usr::AUserObjectManager> manager;
};

}  // namespace uotest

#endif  // AMBREL_TESTS_USEROBJECTS_MANAGER_RIG_H_
