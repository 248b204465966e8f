/*
 * Keeps the map's user objects and the user's favourites behind one interface. The constructor
 * builds the tube, the highlights, the effectors and the goto profile, then loads the favourites
 * into categories_ and points_ and backs them up. Edits work on these two lists and mark the group
 * concerned; renaming or deleting a group also touches the files at once. save hands the lists to
 * the serializer, and the destructor saves a last time. Map objects live in the tube instead: they
 * are found by an attribute pattern, and highlighting and routing changes go through their
 * actions.
 */
#include "userobjects/user_object_manager.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/filedriver/whole_file.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "foundation/user_folders.h"
#include "mapdata/AtlasTree.h"
#include "platform/atomic_file.h"
#include "platform/text_codec.h"
#include "routing_core/RtgPermutator.h"
#include "userobjects/attribute.h"
#include "userobjects/effector.h"
#include "userobjects/highlights_profile.h"
#include "userobjects/map_db_effectors.h"
#include "userobjects/map_effectors.h"
#include "userobjects/meat_holder.h"
#include "userobjects/serializator_simple.h"
#include "userobjects/simple_tubed_profile.h"
#include "userobjects/tube.h"
#include "userobjects/user_entity_icon_and_text_profile.h"
#include "userobjects/whole_simple.h"

namespace usr {
namespace {

using kanagom::attribute;
using kanagom::usrObject;
using kanagom::usrObjectLoose;

constexpr char16_t kHighlightColour[] = u"EA5020";

// Used both as a search pattern for the tube and as the argument object of an action.
usrObjectLoose patternOf(const std::string& name, const attribute& value) {
  usrObjectLoose pattern;
  pattern.attrOrCreate(name) = value;
  return pattern;
}

std::uint32_t idOf(const usrObject& object) { return object.attpByName("_id").valueUint(0); }

std::string textOf(const usrObject& object, const std::string& name) {
  return object.hasAttribute(name) ? object.attpByName(name).valueString("") : std::string();
}

TmPoint<int> pointOf(const usrObject& object, const std::string& name, TmPoint<int> fallback) {
  return object.hasAttribute(name) ? object.attpByName(name).valueCoord(fallback) : fallback;
}

// The route-order key of a routing point: departure 0, other types 1 with
// their "order", destination 2; lacking "order" or "type" 3, after all.
std::pair<int, std::uint32_t> routeKeyOf(const usrObject& point) {
  // Both attributes are needed whatever the type: a departure without "order" gets {3, 0} and
  // lands behind the destination.
  if (!point.hasAttribute("order") || !point.hasAttribute("type")) return {3, 0};
  const std::string type = textOf(point, "type");
  if (type == "departure") return {0, 0};
  if (type == "destination") return {2, 0};
  return {1, point.attpByName("order").valueUint(0)};
}

std::uint32_t entryTypeOf(const std::string& type) {
  if (type == "departure") return RoutingPointEntry::kDeparture;
  if (type == "destination") return RoutingPointEntry::kDestination;
  if (type == "waypoint") return RoutingPointEntry::kWaypoint;
  return RoutingPointEntry::kOther;
}

// Owns the tube, the profiles, the effectors and the favourites lists. Ids come from counters that
// go up even when an add is refused, so an id handed out is not given again while the program
// runs.
class UserObjectManager : public AUserObjectManager {
 public:
  UserObjectManager(AtlasTree& atlas, tie::base& base, tie_deps::DbsConfig& config, magma::DataProvider& provider,
                    magma::CategorySet& categories, crust::ViewCore& view, ptolemaios::RendererSetup& setup);
  ~UserObjectManager() override;

  kanagom::tube& tube() override { return *tube_; }
  std::uint32_t removeObject(const usrObject& object) override;
  kanagom::HighlightsProfile& highlightsProfile() override { return *highlights_; }
  usrObject objectById(std::uint32_t id) override;
  std::uint32_t showHighlight(std::uint32_t id) override;
  std::uint32_t showGotoPoint(TmPoint<int> point, const std::u16string& name, bool large) override;
  std::uint32_t showSearchResults(const std::vector<magma::MpvIds>& ids) override;
  magma::MpvIdsEx entityInfo(const magma::MpvIds& ids) override;
  TmPoint<int> entityPosition(const std::vector<magma::MpvIds>& ids) override;
  std::uint32_t entitySerial(const magma::MpvIds& ids) override;

  FavouriteCategories favouriteCategories() override { return categories_; }
  std::vector<std::u16string> unreadableFavourites() override { return unreadable_; }
  bool hasFavouritesBackup(const std::u16string& table) override {
    return fileExists(folder_ + u"backup/" + table, false);
  }
  bool addCategory(const std::u16string& name) override;
  std::u16string categoryName(std::uint32_t id) override;
  bool renameCategory(std::uint32_t id, const std::u16string& name) override;
  void deleteCategory(std::uint32_t id) override;
  FavouritePoints categoryPoints(std::uint32_t id) override;
  bool addPoint(std::uint32_t categoryId, const std::u16string& name, TmPoint<int> point) override;
  bool pointById(std::uint32_t id, FavouritePoint& point) override;
  bool editPoint(std::uint32_t id, const std::u16string& name) override;
  void movePoint(std::uint32_t pointId, std::uint32_t categoryId) override;
  void removePoint(std::uint32_t pointId) override;
  void save() override { serializer_->save(folder_, categories_, points_); }

  std::vector<RoutingPointEntry> routingPointsLayer() override;
  TmPoint<int> unsnappedPosition(std::uint32_t id) override;
  TmPoint<int> snappedPosition(std::uint32_t id) override;
  void moveRoutingPointBackward(std::uint32_t id) override { objectById(id).apply("move_rtg_point_backward", nullptr); }
  void moveRoutingPointForward(std::uint32_t id) override { objectById(id).apply("move_rtg_point_forward", nullptr); }
  void reverseRoutingPoints() override;
  bool optimizeWaypointOrder() override;
  bool findNearest(std::uint16_t category, std::uint32_t modelClass, std::uint16_t sheet, TmPoint<int> point,
                   std::uint32_t count, std::int32_t maxDistance,
                   std::vector<magma::FindProcessor::MpvDistance>& hits) override;
  magma::FindProcessor& entityReader() override { return *meatHolder_.entityReader; }
  void blockRedraw(bool on) override { meatHolder_.blockRedraw(on); }

 private:
  // Removes the temporaries of saves whose process has ended, one INF line
  // each; a temporary name of any other form is the user's.
  void removeAbandonedTemporaries();
  // Empties backup/ of the favourites folder (or creates it with its
  // parents), then copies every table of the folder into it. A copy there
  // that differs from its table moves to backup/previous/ first, the older
  // generations there moving on to backup/previous.2/ and .3/ (the oldest
  // one going), so that three starts with a table damaged unseen still
  // leave a copy from before. An unreadable table keeps its copy: neither
  // deleted nor replaced, none made. A table that is gone (or is no file)
  // without a delete in the program keeps its copy too, and is listed
  // with the unreadable ones so that the start tells of it.
  void backupFavourites();
  // Deletes the group's table and its copy in backup/: a copy without its
  // table is, at the next start, a table lost by other means. False when
  // either stays (errno holds the reason).
  bool deleteTable(const std::u16string& name);
  // Whether a group of that name may be added or renamed to: not refused,
  // storable and not taken by another group than `id`; a WRN line for a
  // refused name.
  bool nameAllowed(const std::u16string& name, std::uint32_t id) const;
  // Null for an unknown id. The pointer leads into categories_, so it must not be kept across a
  // change of that list.
  FavouriteCategory* categoryById(std::uint32_t id);
  FavouritePoints::iterator pointWithId(std::uint32_t id);
  void markModified(std::uint32_t categoryId);
  // True when a category other than `id` has that name or the same file,
  // or an unreadable table has that file.
  bool nameTaken(const std::u16string& name, std::uint32_t id) const;
  // The tube's routing points that have a position, in route order.
  std::vector<usrObject> routingPoints();

  // Built first and destroyed last: the profiles and effectors draw through it.
  kanagom::PdaMeatHolder meatHolder_;
  std::unique_ptr<kanagom::tube> tube_;
  std::unique_ptr<kanagom::HighlightsProfile> highlights_;
  std::vector<std::unique_ptr<kanagom::effector>> effectors_;  // registration order
  std::unique_ptr<SimpleTubedProfile<UserEntityIconAndTextProfile>> gotoProfile_;
  FavouriteCategories categories_;
  std::uint32_t nextCategoryId_ = 0;
  FavouritePoints points_;
  std::uint32_t nextPointId_ = 0;
  // File names, not group names: tables the load could not read and, after the backup, tables that
  // are gone. nameTaken keeps new groups off these files.
  std::vector<std::u16string> unreadable_;
  std::unique_ptr<ASerializator> serializer_;
  filedriver::FilePath folder_;
};

UserObjectManager::UserObjectManager(AtlasTree& atlas, tie::base& base, tie_deps::DbsConfig& config,
                                     magma::DataProvider& provider, magma::CategorySet& categories,
                                     crust::ViewCore& view, ptolemaios::RendererSetup& setup)
    : meatHolder_(provider, categories, view, setup) {
  tube_ = std::make_unique<kanagom::tube>();
  highlights_ = std::make_unique<kanagom::HighlightsProfile>(tube_.get());

  effectors_.push_back(std::make_unique<kanagom::wholeSimple>());
  effectors_.push_back(std::make_unique<kanagom::MhEffectorMeat>(meatHolder_));
  // This effector and the two further ones with a bind are bound before the loop below registers
  // them, so the tube is not handed an unbound one.
  auto lookup = std::make_unique<kanagom::effectorObjLookup>();
  lookup->bind(base, config);
  effectors_.push_back(std::move(lookup));
  auto conversion = std::make_unique<kanagom::effectorDataConversion>();
  conversion->bindAtlas(atlas);
  effectors_.push_back(std::move(conversion));
  effectors_.push_back(std::make_unique<kanagom::MhEffectorFind>(meatHolder_));
  auto info = std::make_unique<kanagom::EffectorMpvDbInfo>();
  info->bind(base, config, atlas, *meatHolder_.entityReader);
  effectors_.push_back(std::move(info));
  // The tube gets plain pointers while effectors_ owns the objects; the destructor therefore
  // unregisters an effector before freeing it.
  for (const auto& e : effectors_) tube_->registerEffector(e.get());

  gotoProfile_ = std::make_unique<SimpleTubedProfile<UserEntityIconAndTextProfile>>(tube_.get(), highlights_.get());

  std::u16string userFolder;
  settingsFilePair(atlas.appSetting(u"dbsearch_user"), userFolder);
  // Appended without a separator, so userFolder has to end with one.
  folder_ = userFolder + u"favourites/";
  serializer_ = std::make_unique<SerializatorSimple>(base);
  // The order matters: leftovers go before the tables are read, and the backup needs the
  // unreadable_ list that load fills.
  removeAbandonedTemporaries();
  serializer_->load(folder_, categories_, points_, unreadable_);
  backupFavourites();
  // New ids start at the count of loaded entries, which keeps them distinct as long as load
  // numbers from 0 without gaps: after three groups with ids 0, 1 and 2 the next is 3.
  nextCategoryId_ = static_cast<std::uint32_t>(categories_.size());
  nextPointId_ = static_cast<std::uint32_t>(points_.size());
}

UserObjectManager::~UserObjectManager() {
  // A destructor must not end by an exception: a failed last save is logged.
  try {
    if (serializer_) save();
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
  } catch (...) {
    NOLT_LOG_CAUGHT("...", "N/A");
  }
  // Taken down against the order of building: the goto profile uses the tube and the highlights,
  // unregisterEffector needs a living tube, and meatHolder_, being the first member, goes after
  // all of them.
  gotoProfile_.reset();
  for (auto& e : effectors_) {
    tube_->unregisterEffector(e.get());
    e.reset();
  }
  highlights_.reset();
  tube_.reset();
}

void UserObjectManager::removeAbandonedTemporaries() {
  std::vector<std::u16string> names;
  listDirectory(names, folder_, u"*.ttr.tmp*", false);
  for (const std::u16string& name : names) {
    // The wildcard also matches a file of the user's own and the temporary of a save still
    // running, so the full name is tested before anything is deleted.
    if (!platform::isAbandonedTemporary(platform::utf16ToUtf8(folder_ + name))) continue;
    if (deleteFile(folder_ + name)) {
      logInfo(Logger::instance(), u"Favourites: removed '%ls', left by a save that did not end.", name.c_str());
    }
  }
}

// The folders of backup/ that hold the older generations of the copies,
// newest first.
constexpr const char16_t* kGenerations[] = {u"previous/", u"previous.2/", u"previous.3/"};

void UserObjectManager::backupFavourites() {
  const filedriver::FilePath backup = folder_ + u"backup/";
  auto unreadable = [&](const std::u16string& name) {
    return std::find(unreadable_.begin(), unreadable_.end(), name) != unreadable_.end();
  };
  std::vector<std::u16string> names;
  if (fileExists(backup, true)) {
    listDirectory(names, backup, u"*", false);
    for (const std::u16string& name : names) {
      if (unreadable(name) || !fileExists(backup + name, false)) continue;
      if (!fileExists(folder_ + name, false)) {
        // Gone without a delete here (deleteCategory takes the copy too):
        // the copy may be all that is left of the group.
        logWarning(Logger::instance(), false, u"Favourites: the table '%ls' is gone; its copy stays in '%ls'.",
                   name.c_str(), backup.c_str());
        // With this entry nameTaken refuses the file name, so no new group can replace the kept
        // copy at a later start.
        unreadable_.push_back(name);
        continue;
      }
      // A table can be damaged and still read (a latitude changed to
      // another on the earth): the copy of the start before, when it
      // differs from this start's table, becomes the newest older
      // generation, so a few such starts never leave only damaged copies.
      // A file that cannot be read counts as empty.
      const std::string kept = filedriver::readWholeFile(backup + name).bytes;
      const std::string table = filedriver::readWholeFile(folder_ + name).bytes;
      bool moved = false;
      // Equal contents make no new generation, so the older ones survive any number of starts
      // without a change.
      if (!kept.empty() && !table.empty() && kept != table) {
        const size_t last = std::size(kGenerations) - 1;
        deleteFile(backup + kGenerations[last] + name);
        // Runs from the oldest down so that each move finds its target vacated: with last = 2 it
        // shifts previous.2/ to previous.3/, then previous/ to previous.2/, after which the copy
        // itself can move into previous/.
        for (size_t older = last; older > 0; --older) {
          const std::u16string from = backup + kGenerations[older - 1] + name;
          if (fileExists(from, false) && createDirectories(backup + kGenerations[older])) {
            moveFile(from, backup + kGenerations[older] + name);
          }
        }
        moved = createDirectories(backup + kGenerations[0]) && moveFile(backup + name, backup + kGenerations[0] + name);
      }
      // Clears the name for the fresh copy made below, whether the contents were equal or the move
      // failed.
      if (!moved) deleteFile(backup + name);
    }
  } else {
    createDirectories(backup);
  }
  listDirectory(names, folder_, u"*.ttr", false);
  for (const std::u16string& name : names) {
    // copyFile takes the target first, unlike moveFile above, which takes the source first.
    if (!unreadable(name)) copyFile(backup + name, folder_ + name, false);
  }
}

std::uint32_t UserObjectManager::removeObject(const usrObject& object) {
  kanagom::profile* owner = object.profileOf();
  if (owner == nullptr) return 0;
  // The object itself serves as the pattern here, so the count can exceed one; for a drawn entity
  // the answer is 1 or 0.
  if (owner == highlights_.get()) return static_cast<std::uint32_t>(tube_->deleteMatching(object));
  auto* entity = dynamic_cast<UserEntityCoreProfile*>(owner);
  return entity != nullptr && entity->removeObjectById(idOf(object)) ? 1 : 0;
}

usrObject UserObjectManager::objectById(std::uint32_t id) {
  std::vector<usrObject> found = tube_->findMatching(patternOf("_id", attribute::fromUint(id)));
  // An unknown id gives an empty object; showHighlight recognises it by its null profile.
  return found.empty() ? usrObject() : found.front();
}

std::uint32_t UserObjectManager::showHighlight(std::uint32_t id) {
  usrObject object = objectById(id);
  if (object.profileOf() == nullptr) return 0;
  const usrObjectLoose sameId = patternOf("_id", attribute::fromUint(idOf(object)));
  // A highlight is not highlighted again: it is zoomed to, and its own id is returned in place of
  // a new group's.
  if (object.profileOf() == highlights_.get()) {
    tube_->applyToMatching(sameId, "zoom", nullptr);
    return id;
  }
  const std::u16string name =
      object.hasAttribute("name") ? object.attpByName("name").valueWstring(std::u16string()) : std::u16string();
  // The group is opened before the action, which needs its id as argument, and committed after the
  // action has run.
  const std::uint32_t group = highlights_->openGroup(u"highlight", name, kHighlightColour, true, true, true, true);
  const usrObjectLoose arguments = patternOf("highlight_id", attribute::fromUint(group));
  tube_->applyToMatching(sameId, "highlight", &arguments);
  highlights_->commitGroup(group);
  return group;
}

std::uint32_t UserObjectManager::showGotoPoint(TmPoint<int> point, const std::u16string& name, bool large) {
  const auto sizeIndex = static_cast<std::uint32_t>(gotoProfile_->attrIndex("font_size"));
  const std::u16string& defaultSize = gotoProfile_->attrDefaultValue(sizeIndex);
  std::int64_t size = 0;
  // Reads the leading digits of the default: "12" gives 1, then 12, and large makes it 24. An
  // empty default or one without a leading digit leaves 0.
  for (char16_t c : defaultSize) {
    if (c < u'0' || c > u'9') break;
    size = size * 10 + (c - u'0');
  }
  if (large) size *= 2;
  usrObject made = usrObject::build(gotoProfile_.get(), {{"name", 9, {name}},
                                                         {"position", 10, {std::int64_t{point.y}, std::int64_t{point.x}}},
                                                         {"icon_file_path", 12, {std::u16string(u"goto.png")}},
                                                         {"font_size", 1, {size}}});
  return showHighlight(idOf(made));
}

std::uint32_t UserObjectManager::showSearchResults(const std::vector<magma::MpvIds>& ids) {
  const std::uint32_t group =
      highlights_->openGroup(u"Search Results", u"noname", kHighlightColour, true, true, true, true);
  // Group 0 means that none was opened, so nothing is added or committed.
  if (group == 0) return 0;
  highlights_->addHighlightEntry(u"Search highlight", ids, group);
  highlights_->commitGroup(group);
  return group;
}

magma::MpvIdsEx UserObjectManager::entityInfo(const magma::MpvIds& ids) {
  return static_cast<const magma::MpvIdsEx&>(entityReader().readMpvEntity(ids).data());
}

TmPoint<int> UserObjectManager::entityPosition(const std::vector<magma::MpvIds>& ids) {
  // One id stands for all: the position is that of the first, and an empty list gives
  // kMissingPoint.
  if (ids.empty()) return kMissingPoint;
  return entityReader().readMpvEntity(ids.front()).representativePoint();
}

std::uint32_t UserObjectManager::entitySerial(const magma::MpvIds& ids) {
  return static_cast<std::uint32_t>(entityReader().entityOrdinal(ids));
}

FavouriteCategory* UserObjectManager::categoryById(std::uint32_t id) {
  auto found = std::find_if(categories_.begin(), categories_.end(), [&](const auto& c) { return c.id == id; });
  return found == categories_.end() ? nullptr : &*found;
}

FavouritePoints::iterator UserObjectManager::pointWithId(std::uint32_t id) {
  return std::find_if(points_.begin(), points_.end(), [&](const auto& p) { return p.id == id; });
}

void UserObjectManager::markModified(std::uint32_t categoryId) {
  if (FavouriteCategory* category = categoryById(categoryId)) category->modified = true;
}

bool UserObjectManager::nameTaken(const std::u16string& name, std::uint32_t id) const {
  const std::u16string file = favouriteFileName(name);
  // Applies whatever the id: what is left of such a table must not be overwritten by a group that
  // happens to share its file name.
  if (std::find(unreadable_.begin(), unreadable_.end(), file) != unreadable_.end()) return true;
  return std::any_of(categories_.begin(), categories_.end(), [&](const FavouriteCategory& c) {
    // Names are compared and their files too, since a table belongs to one group; the id test lets
    // a group keep its own.
    return c.id != id && (c.name == name || favouriteFileName(c.name) == file);
  });
}

bool UserObjectManager::nameAllowed(const std::u16string& name, std::uint32_t id) const {
  if (favouriteNameRefused(name)) {
    logWarning(Logger::instance(), false, u"Favourites: a group cannot be named '%ls'.", name.c_str());
    return false;
  }
  // Unlike a refused name, an unstorable or taken one is turned down here without a log line.
  return favouriteNameStorable(name) && !nameTaken(name, id);
}

bool UserObjectManager::addCategory(const std::u16string& name) {
  // The id is taken before the name is tested, so no existing group has it and nameTaken compares
  // with all of them. A refused name uses it up: if 3 is refused, the next group gets 4.
  const std::uint32_t id = nextCategoryId_++;
  if (!nameAllowed(name, id)) return false;
  categories_.push_back(FavouriteCategory{name, id, true});
  return true;
}

std::u16string UserObjectManager::categoryName(std::uint32_t id) {
  const FavouriteCategory* category = categoryById(id);
  return category == nullptr ? std::u16string() : category->name;
}

bool UserObjectManager::renameCategory(std::uint32_t id, const std::u16string& name) {
  if (!nameAllowed(name, id)) return false;
  FavouriteCategory* category = categoryById(id);
  // An allowed name for an unknown id counts as success and changes nothing.
  if (category == nullptr) return true;
  // A copy, since the name is overwritten next and is needed to undo the change or to find the old
  // table.
  const FavouriteCategory before = *category;
  category->name = name;
  category->modified = true;
  // The old table goes only once the new one is complete: one file per
  // group, whatever fails.
  const bool ownFile = favouriteFileName(before.name) != favouriteFileName(name);
  try {
    save();
  } catch (...) {
    category = categoryById(id);
    // The flag tells whether save got this table written. Still set, the new table is not complete
    // and the old name returns; cleared, the failure was elsewhere, so the rename holds and the
    // old table goes. The error is passed on in both cases.
    if (category->modified) {
      category->name = before.name;
      category->modified = before.modified;
    } else if (ownFile) {
      deleteTable(before.name);
    }
    throw;
  }
  if (ownFile) deleteTable(before.name);
  return true;
}

bool UserObjectManager::deleteTable(const std::u16string& name) {
  // The copy goes only after the table: if the first delete fails, the second is not tried and the
  // group keeps its copy as well.
  return serializer_->deleteCategory(folder_, name) && serializer_->deleteCategory(folder_ + u"backup/", name);
}

void UserObjectManager::deleteCategory(std::uint32_t id) {
  auto found = std::find_if(categories_.begin(), categories_.end(), [&](const auto& c) { return c.id == id; });
  if (found != categories_.end()) {
    // The files go before the lists change, so a failure leaves the group and its points in
    // memory.
    if (!deleteTable(found->name)) {
      // The reason stays in errno for the message, past the site's log line.
      const int error = errno;
      nolt::logThrowSite(__FILE__, __LINE__);
      errno = error;
      throw nolt::exception("Can't delete the favourites group '%ls'.", found->name.c_str());
    }
    categories_.erase(found);
  }
  // Runs for an unknown group id too, removing points that still refer to it.
  std::erase_if(points_, [&](const FavouritePoint& p) { return p.category == id; });
}

FavouritePoints UserObjectManager::categoryPoints(std::uint32_t id) {
  FavouritePoints found;
  std::copy_if(points_.begin(), points_.end(), std::back_inserter(found),
               [&](const FavouritePoint& p) { return p.category == id; });
  return found;
}

bool UserObjectManager::addPoint(std::uint32_t categoryId, const std::u16string& name, TmPoint<int> point) {
  const std::uint32_t id = nextPointId_++;
  // A name need be unique within its group alone, so "Home" may stand in two groups but not twice
  // in one.
  if (std::any_of(points_.begin(), points_.end(),
                  [&](const FavouritePoint& p) { return p.category == categoryId && p.name == name; })) {
    return false;
  }
  points_.push_back(FavouritePoint{name, id, point.x, point.y, categoryId});
  markModified(categoryId);
  return true;
}

bool UserObjectManager::pointById(std::uint32_t id, FavouritePoint& point) {
  auto found = pointWithId(id);
  if (found == points_.end()) return false;
  point = *found;
  return true;
}

bool UserObjectManager::editPoint(std::uint32_t id, const std::u16string& name) {
  auto found = pointWithId(id);
  if (found == points_.end()) return false;
  const std::uint32_t category = found->category;
  // The point itself is left out of the search, so giving it the name it already has succeeds.
  if (std::any_of(points_.begin(), points_.end(), [&](const FavouritePoint& p) {
        return p.id != id && p.category == category && p.name == name;
      })) {
    return false;
  }
  found->name = name;
  markModified(category);
  return true;
}

void UserObjectManager::movePoint(std::uint32_t pointId, std::uint32_t categoryId) {
  auto found = pointWithId(pointId);
  if (found != points_.end()) {
    // Both tables change, so the group left and the one entered are both marked.
    markModified(found->category);
    found->category = categoryId;
  }
  markModified(categoryId);
}

void UserObjectManager::removePoint(std::uint32_t pointId) {
  auto found = pointWithId(pointId);
  if (found == points_.end()) return;
  // Done before erase, which ends the iterator's validity.
  markModified(found->category);
  points_.erase(found);
}

std::vector<usrObject> UserObjectManager::routingPoints() {
  // The pattern asks for a visible icon as well as the type, and the next step drops objects
  // without a position.
  usrObjectLoose pattern = patternOf("type_id", attribute::fromString("Routing points"));
  pattern.attrOrCreate("icon_visible") = attribute::fromBool(true);
  std::vector<usrObject> points = tube_->findMatching(pattern);
  std::erase_if(points, [](const usrObject& p) { return pointOf(p, "position", kMissingPoint) == kMissingPoint; });
  // A stable sort on a key: objects lacking "order" or "type" would be
  // incomparable to all under a plain comparison.
  std::vector<std::pair<std::pair<int, std::uint32_t>, size_t>> keys;
  for (size_t i = 0; i < points.size(); ++i) keys.emplace_back(routeKeyOf(points[i]), i);
  // Pairs compare by group, then by order: {0, 0}, {1, 2}, {1, 5}, {2, 0}, {3, 0}. Equal keys keep
  // the order the tube gave.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<usrObject> sorted;
  for (const auto& key : keys) sorted.push_back(points[key.second]);
  return sorted;
}

std::vector<RoutingPointEntry> UserObjectManager::routingPointsLayer() {
  std::vector<RoutingPointEntry> entries;
  for (const usrObject& point : routingPoints()) {
    RoutingPointEntry entry;
    entry.type = entryTypeOf(textOf(point, "type"));
    if (point.hasAttribute("name")) entry.name = point.attpByName("name").valueWstring(std::u16string());
    entry.id = idOf(point);
    // A point without the attribute counts as not passed.
    entry.passed = point.hasAttribute("passed") && point.attpByName("passed").valueBool(true);
    entries.push_back(std::move(entry));
  }
  return entries;
}

TmPoint<int> UserObjectManager::unsnappedPosition(std::uint32_t id) {
  const usrObject object = objectById(id);
  // The two position getters fall back on each other's attribute, so kMissingPoint comes back when
  // the object has neither.
  const TmPoint<int> unsnapped = pointOf(object, "unsnapped_coordinate", kMissingPoint);
  return unsnapped != kMissingPoint ? unsnapped : pointOf(object, "position", kMissingPoint);
}

TmPoint<int> UserObjectManager::snappedPosition(std::uint32_t id) {
  const usrObject object = objectById(id);
  const TmPoint<int> snapped = pointOf(object, "position", kMissingPoint);
  return snapped != kMissingPoint ? snapped : pointOf(object, "unsnapped_coordinate", kMissingPoint);
}

void UserObjectManager::reverseRoutingPoints() {
  // Read once before the moves, because these change the order in the tube.
  const std::vector<RoutingPointEntry> entries = routingPointsLayer();
  for (size_t i = 0; i < entries.size(); ++i) {
    // Brings point i to the front in i single steps: A B C D becomes B A C D, then C B A D, then D
    // C B A, six moves in all.
    for (size_t move = 0; move < i; ++move) moveRoutingPointBackward(entries[i].id);
  }
}

bool UserObjectManager::optimizeWaypointOrder() {
  std::vector<usrObject> points = routingPoints();
  const size_t n = points.size();
  // An object without "order" or "type" sorts behind the destination, so it fails this test too,
  // and the points between the ends are sure to have an "order".
  if (n < 2 || textOf(points.front(), "type") != "departure" || textOf(points.back(), "type") != "destination") {
    return false;
  }
  // With fewer than two waypoints between the ends there is nothing to reorder, so at least four
  // points are needed.
  if (n - 2 < 2) return false;
  rtgPermutator permutator;
  permutator.init(static_cast<std::uint32_t>(n));
  for (size_t i = 0; i < n; ++i) {
    // The fallback goes unused, as routingPoints drops objects without a position. The index i
    // given here is the one that tour returns.
    const TmPoint<int> p = pointOf(points[i], "position", TmPoint<int>{0, 0});
    permutator.setEuclidianPoint(static_cast<std::uint32_t>(i), p.x, p.y);
  }
  permutator.permute(0, static_cast<std::uint32_t>(n - 1));
  // Out of the way first, so no two waypoints ever share an order.
  for (size_t i = 1; i + 1 < n; ++i) {
    // Orders 0, 1, 2 become 1000, 1001, 1002, clear of the final numbers 0, 1, 2, as long as there
    // are not more than 1000 waypoints.
    usrObject arguments;
    arguments.attrOrCreate("order") =
        attribute::fromUint(points[i].attpByName("order").valueUint(0) + 1000);
    points[i].apply("set_order", &arguments);
  }
  // Starts at -1 because the tour begins with the departure: for the tour 0, 2, 1, 3 point 2 gets
  // order 0 and point 1 gets order 1, while the two ends are counted but not changed.
  std::int64_t counter = -1;
  for (std::uint32_t index : permutator.tour()) {
    if (index != 0 && index != n - 1) {
      usrObject arguments;
      arguments.attrOrCreate("order") = attribute::fromUint(static_cast<std::uint32_t>(counter));
      points[index].apply("set_order", &arguments);
    }
    ++counter;
  }
  return true;
}

bool UserObjectManager::findNearest(std::uint16_t category, std::uint32_t modelClass, std::uint16_t sheet,
                                    TmPoint<int> point, std::uint32_t count, std::int32_t maxDistance,
                                    std::vector<magma::FindProcessor::MpvDistance>& hits) {
  // 0xFFFF reaches the reader as -1, since the class is handed over as a signed number; a value
  // such as 7 passes unchanged.
  const std::int32_t wanted = modelClass == 0xFFFF ? -1 : static_cast<std::int32_t>(modelClass);
  return entityReader().findNearestOfClass(category, sheet, wanted, point, count, maxDistance, hits);
}

}  // namespace

std::unique_ptr<AUserObjectManager> createUserObjectManager(AtlasTree& atlas, tie::base& base,
                                                            tie_deps::DbsConfig& config,
                                                            magma::DataProvider& provider,
                                                            magma::CategorySet& categories, crust::ViewCore& view,
                                                            ptolemaios::RendererSetup& setup) {
  // The class is local to this source, so callers see the interface alone. Favourites are loaded
  // during this call and saved when the returned pointer is destroyed.
  return std::make_unique<UserObjectManager>(atlas, base, config, provider, categories, view, setup);
}

}  // namespace usr
