/*
 * Keeps each favourites category in a table file of its own, with one row of name, latitude and
 * longitude per point. Loading and saving both register a driver over the folder with the shared
 * base for the length of the call, and the queries reach the tables through that base. The table
 * is named by an escaped form of the group name, while the name as the user typed it travels in
 * the table's user name and is read back from there. Deletion works on the file name alone,
 * without the base.
 */
#include "userobjects/serializator_simple.h"

#include <algorithm>
#include <utility>

#include "foundation/filedriver/file_operations.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "platform/text_codec.h"
#include "query/engine/query.h"
#include "query/engine/scheme.h"
#include "query_core/attr_name.h"
#include "query_core/storage_engine.h"
#include "storage/driver_ttr.h"
#include "storage/relation_ttr2.h"

namespace usr {
namespace {

constexpr char kDriverName[] = "ttr";
constexpr size_t kMaxNameUnits = 127;       // the relation header's user name
constexpr size_t kMaxFileStemBytes = 220;   // + ".ttr" + a temporary suffix <= NAME_MAX

tie::attrInfo column(const char* name, int32_t type) {
  tie::attrInfo info(name, type);
  info.notNull = true;
  return info;
}

// Registers a driver over the folder with the base for one load or save and
// unregisters it at the end, which also removes an unfinished new table.
class RegisteredDriver {
 public:
  // Loading passes `scan` as true because it goes on to ask the driver for its relation names;
  // saving passes false and creates its tables by name.
  RegisteredDriver(tie::base& database, const filedriver::FilePath& folder, bool scan)
      : database_(database), driver_(folder, scan, false) {
    database_.registerDriver(driver_);
  }
  // Runs before `driver_` is destroyed, so the base never keeps a reference to a dead driver.
  ~RegisteredDriver() { database_.unregisterDriver(driver_); }
  // A copy would hold a second driver that was never registered, and its destructor would
  // unregister that one.
  RegisteredDriver(const RegisteredDriver&) = delete;
  RegisteredDriver& operator=(const RegisteredDriver&) = delete;

  tie_engine::driverTtr& driver() { return driver_; }

 private:
  tie::base& database_;
  tie_engine::driverTtr driver_;
};

tie::projItem item(const std::string& relation, const char* attribute) {
  return tie::projItem(attrName(relation, attribute));
}

// Milliseconds of arc of the poles and of the antimeridian.
constexpr std::int32_t kMaxLatitude = 90 * 3600000;
// 648000000, and 324000000 for the latitude, so both limits fit in 32 signed bits.
constexpr std::int32_t kMaxLongitude = 180 * 3600000;

// A stored place lies on the earth, or has no position at all (both
// coordinates missing, as the manager holds a place it could not locate).
// A record outside both was changed after it was written.
bool plausiblePlace(std::int32_t lat, std::int32_t lon) {
  // Both must be missing; a single missing coordinate goes on to the range check, whose limits are
  // inclusive.
  if (lat == FavouritePoint::kMissing && lon == FavouritePoint::kMissing) return true;
  return -kMaxLatitude <= lat && lat <= kMaxLatitude && -kMaxLongitude <= lon && lon <= kMaxLongitude;
}

}  // namespace

// The underscore is escaped too, which keeps escapes apart from typed text: "A/B" becomes "A_S_B",
// while a typed "A_S_B" becomes "A_U_S_U_B".
std::string favouriteRelationName(const std::u16string& groupName) {
  std::u16string escaped;
  for (char16_t c : groupName) {
    const char16_t* code = nullptr;
    switch (c) {
      case u'"': code = u"_Y_"; break;
      case u'\'': code = u"_I_"; break;
      case u'*': code = u"_A_"; break;
      case u'/': code = u"_S_"; break;
      case u'?': code = u"_Q_"; break;
      case u'\\': code = u"_B_"; break;
      case u'_': code = u"_U_"; break;
      default: break;
    }
    if (code != nullptr) {
      escaped += code;
    } else {
      escaped += c;
    }
  }
  return nolt::toNarrow(escaped);
}

// Must agree with the name the driver gives the file, otherwise deleteCategory finds nothing to
// delete and still answers true. Names that differ only in case share a file: "Home" and "HOME"
// both give "home.ttr".
std::u16string favouriteFileName(const std::u16string& groupName) {
  return nolt::toWide(nolt::lowerCopy(favouriteRelationName(groupName))) + u".ttr";
}

// The first limit counts the typed name, the second the escaped stem in UTF-8. 74 underscores pass
// the first but grow to 222 bytes and fail the second; 73 give 219 and fit.
bool favouriteNameStorable(const std::u16string& groupName) {
  if (groupName.size() > kMaxNameUnits) return false;
  std::u16string stem = nolt::toWide(nolt::lowerCopy(favouriteRelationName(groupName)));
  return platform::utf16ToUtf8(stem).size() <= kMaxFileStemBytes;
}

bool favouriteNameRefused(const std::u16string& groupName) {
  return groupName.empty() || groupName == u"." || groupName == u"..";
}

// The order matters: loadTable reads latitude and longitude as cells 1 and 2. The same list
// creates tables and checks them on loading, so changing it turns tables already stored into
// unreadable ones.
SerializatorSimple::SerializatorSimple(tie::base&)
    : columns_{column("name", tie::_wstring), column("lat", tie::_int32), column("lon", tie::_int32)} {}

SerializatorSimple::~SerializatorSimple() = default;

void SerializatorSimple::load(const filedriver::FilePath& folder, FavouriteCategories& categories,
                              FavouritePoints& points, std::vector<std::u16string>& unreadable) {
  RegisteredDriver files(database_, folder, true);
  categories.clear();
  points.clear();
  unreadable.clear();
  std::vector<std::string> loaded;
  for (const std::string& name : files.driver().relationNames()) {
    // loadTable appends the category before it has read the rows, so a failure is undone by
    // cutting both lists back to these sizes. That also keeps ids equal to list positions: if the
    // third table fails, the next good one still gets id 2.
    const size_t categoryCount = categories.size();
    const size_t pointCount = points.size();
    try {
      if (loadTable(name, categories, points)) loaded.push_back(name);
    } catch (...) {
      NOLT_LOG_CAUGHT("...", "SerializatorSimple::load");
      categories.resize(categoryCount);
      points.resize(pointCount);
    }
  }
  // Listing the folder itself also reports files that the driver's scan gave no relation for,
  // besides tables that were refused or threw.
  std::vector<std::u16string> tables;
  listDirectory(tables, folder, u"*.ttr", false);
  for (const std::u16string& table : tables) {
    const std::string relation = nolt::toNarrow(filedriver::FilePath(table).fileName(true));
    if (std::find(loaded.begin(), loaded.end(), relation) == loaded.end()) unreadable.push_back(table);
  }
}

// Answers false before anything is appended, but may throw with the category and some points
// already added; the caller must then roll back.
bool SerializatorSimple::loadTable(const std::string& relationName, FavouriteCategories& categories,
                                   FavouritePoints& points) {
  tie_engine::relation* table = database_.findInRelations(relationName);
  if (table == nullptr || !tie::equals(table->attributes(), columns_)) return false;
  // A group name the favourites never write (empty, "." or "..") was
  // changed after it was written.
  if (favouriteNameRefused(table->userName())) {
    NOLT_THROW(nolt::exception, "favourites table '%hs' holds a group name never written", relationName.c_str());
  }
  const auto categoryId = static_cast<uint32_t>(categories.size());
  categories.push_back(FavouriteCategory{table->userName(), categoryId, false});
  tie::query rows(&database_,
                  tie::scheme({tie::relItem(relationName)},
                              {item(relationName, "name"), item(relationName, "lat"), item(relationName, "lon")},
                              tie::predItem(), tie::kJoinCross));
  // A query that does not start leaves the group loaded without points.
  if (!rows.exec()) return true;
  while (rows.fetch()) {
    const std::vector<tie::atom>& row = rows.row();
    if (!plausiblePlace(row[1].lo, row[2].lo)) {
      NOLT_THROW(nolt::exception, "favourites table '%hs' holds a place off the earth", relationName.c_str());
    }
    // Point ids run on across categories: after a first group of 3 points, the next group starts
    // at 3. Longitude goes in before latitude, the reverse of the column order.
    points.push_back(FavouritePoint{row[0].asWstring(), static_cast<uint32_t>(points.size()), row[2].lo,
                                    row[1].lo, categoryId});
  }
  // Bytes after what the table's header and records account for were
  // added after it was written.
  auto* file = dynamic_cast<tie_engine::relationTtr2*>(table);
  if (file != nullptr && file->hasBytesPastItsEnd()) {
    NOLT_THROW(nolt::exception, "favourites table '%hs' holds bytes after its end", relationName.c_str());
  }
  return true;
}

void SerializatorSimple::save(const filedriver::FilePath& folder, FavouriteCategories& categories,
                              const FavouritePoints& points) {
  RegisteredDriver files(database_, folder, false);
  for (FavouriteCategory& category : categories) {
    if (!category.modified) continue;
    // When this throws, the category and those after it keep their flags, so a later save tries
    // them again.
    saveCategory(category, points);
    category.modified = false;
  }
}

// Rows are chosen by category id; a category without points still gets its table.
void SerializatorSimple::saveCategory(const FavouriteCategory& category, const FavouritePoints& points) {
  const std::string name = favouriteRelationName(category.name);
  database_.createRelation(kDriverName, name, columns_, category.name);
  tie::query insert(&database_, tie::scheme(tie::kQueryInsert, {item(name, "name"), item(name, "lat"), item(name, "lon")},
                                            tie::predItem()));
  try {
    insert.exec();
    for (const FavouritePoint& point : points) {
      if (point.category != category.id) continue;
      insert.seek({tie::atom(point.name), tie::atom(point.y, tie::_int32), tie::atom(point.x, tie::_int32)});
    }
  } catch (...) {
    // Never complete a partial table: the old file stays.
    insert.abandon();
    throw;
  }
  // Reached only once every row has been inserted; this completes the new table.
  insert.reset(true, true);
}

bool SerializatorSimple::deleteCategory(const filedriver::FilePath& folder, const std::u16string& name) {
  const std::u16string path = folder + favouriteFileName(name);
  // The existence check runs only when deletion fails, and turns a file that was already absent
  // into success.
  return deleteFile(path) || !fileExists(path, false);
}

}  // namespace usr
