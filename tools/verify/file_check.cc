// The checks of the files other than relations, and the choice by kind.
#include "verify/file_check.h"

#include <cstring>
#include <vector>

#include "foundation/exception.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/filedriver/file_random.h"
#include "foundation/settings/doc.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "mapdata/EntityLoader.h"
#include "mapdata/EntityProcessor.h"
#include "mapdata/LoadArea.h"
#include "mapdata/MefPool.h"
#include "render_core/category_class_mask.h"
#include "storage/compress.h"
#include "storage/little_endian.h"
#include "storage/tth_files.h"
#include "storage/tth_offset.h"
#include "storage/tth_table.h"

namespace filecheck {
namespace {

// Runs a map file through the program's own reader for its kind and drops the values, so that a
// plain return means the reading passed and an exception means it failed. checkFile picks the
// check from the extension, and for "tth" from the first four bytes as well. Each check opens the
// file anew and shares no state with the others. checkSheet works in two passes: its loads by
// level fill a Collector with ids, which then serve as the addresses of the second load.
constexpr int32_t kWholeWorld = 2000000000;
constexpr int kDeepestLevel = 15;

// Takes every entity and keeps its id.
class Collector : public magma::EntityProcessor {
 public:
  bool processEntity() override {
    const magma::MpvData& entity = currentEntity();
    ids.push_back({entity.category, entity.sheet, entity.plot, entity.entity});
    return true;
  }
  std::vector<magma::MpvIds> ids;
};

// Every element's name, texts and children, depth first.
void walk(const XmlNode& node, std::size_t& seen) {
  ++seen;
  (void)node.nameText();
  // Adding the sizes makes the walk touch each text, and a null text adds nothing. An element with
  // one text of size 5 and no children adds 6 to `seen`.
  for (int i = 0; i < node.textCount(); ++i) seen += node.textAt(i) != nullptr ? node.textAt(i)->size() : 0;
  for (int i = 0; i < node.childCount(); ++i) walk(node.childAt(i), seen);
}

std::uint32_t magicOf(const std::u16string& path) {
  filedriver::FileRandom file;
  file.open(path, filedriver::kModeRead);
  // The bytes start at zero, so any that the read leaves unfilled count as 0 in the magic.
  std::uint8_t bytes[4] = {};
  file.read(bytes, sizeof bytes);
  return tie_engine::le::load32(bytes);
}

// Folds only A to Z of the path's own extension, so `extension` must be given in lower case and
// without a dot: "PNG" matches u"png".
bool hasExtension(const std::u16string& path, std::u16string_view extension) {
  std::u16string own = filedriver::FilePath(path).extension();
  if (own.size() != extension.size()) return false;
  for (std::size_t i = 0; i < own.size(); ++i) {
    char16_t unit = own[i] >= u'A' && own[i] <= u'Z' ? static_cast<char16_t>(own[i] - u'A' + u'a') : own[i];
    if (unit != extension[i]) return false;
  }
  return true;
}

// The relation file an index file belongs to: its name cut at the last "_",
// longest candidate first, with ".ttr".
std::u16string relationOfIndex(const std::u16string& path) {
  filedriver::FilePath file(path);
  std::u16string stem = file.fileName(true);
  // For the stem "a_b_c" this tries "a_b" and then "a". Stopping at cut 0 avoids an empty stem and
  // keeps `cut - 1` from wrapping round.
  for (std::size_t cut = stem.rfind(u'_'); cut != std::u16string::npos && cut != 0; cut = stem.rfind(u'_', cut - 1)) {
    std::u16string candidate = file.directory() + stem.substr(0, cut) + u".ttr";
    filedriver::FileRandom probe;
    try {
      // Opening serves as the test for existence; a candidate that fails to open gives way to the
      // next shorter one.
      probe.open(candidate, filedriver::kModeRead);
      return candidate;
    } catch (const nolt::exception&) {
    }
  }
  NOLT_THROW(nolt::exception, "filecheck::checkFile no relation file for the index '%ls'", path.c_str());
}

}  // namespace

void checkCodebook(const std::u16string& path, const std::string& stream) {
  tie_engine::CompressCanHuff codec;
  codec.init(path, false);
  tie_engine::CodeBuffer buffer(stream.begin(), stream.end());
  tie_engine::prepareCodeBuffer(buffer);
  std::uint32_t position = 0;
  // Counted after prepareCodeBuffer, so the limit fits the buffer as decode gets it, and in 64
  // bits so that the product cannot overflow.
  const std::uint64_t bits = std::uint64_t{buffer.size()} * 8;
  while (position < bits) {
    std::uint32_t before = position;
    codec.decode(buffer, position);
    // decode moves `position` on by reference. Where it stays put, one bit is skipped, as the loop
    // would otherwise never end.
    if (position == before) ++position;
  }
}

void checkTthTable(const std::u16string& path, std::uint32_t extra) {
  TthTable table(path);
  // The 64-bit sum cannot wrap, and the second bound in the loop keeps the cast to 32 bits exact.
  // A count of 10 with an `extra` of 4 asks for 0 to 13.
  std::uint64_t end = std::uint64_t{table.header().count} + extra;
  for (std::uint64_t index = 0; index < end && index <= 0xFFFFFFFFu; ++index) {
    table.valueAt(static_cast<std::uint32_t>(index));
    table.valuesAt(static_cast<std::uint32_t>(index));
  }
}

void checkHashedFile(const std::u16string& path, std::uint32_t keys) {
  tie_engine::TthFileInt file(path);
  std::size_t columns = file.keyColumns().size();
  // Every column through the values below `keys` while the others are 0,
  // then every column at once: a number of lookups that grows with the
  // columns, not with their product.
  for (std::uint32_t value = 0; value < keys; ++value) {
    std::vector<std::uint32_t> key(columns, 0);
    for (std::size_t column = 0; column < columns; ++column) {
      // Clears the column set in the round before. With 3 columns and 16 keys this makes 16 * (3 +
      // 1) = 64 lookups, where all combinations would be 4096.
      key.assign(columns, 0);
      key[column] = value;
      file.lookup(key);
    }
    key.assign(columns, value);
    file.lookup(key);
  }
}

void checkTthOffset(const std::u16string& path, std::uint32_t positions) {
  TthOffset offsets;
  offsets.init(path);
  // The first positions one by one, then the powers of two and their
  // neighbours up to the largest position.
  std::vector<std::uint64_t> asked;
  for (std::uint32_t position = 0; position < positions; ++position) asked.push_back(position);
  // With 4096 positions this adds 4095, 4096, 8191, 8192 and so on up to 2147483648. `power` has
  // 64 bits so that the next doubling passes the limit and ends the loop.
  for (std::uint64_t power = positions; power <= 0xFFFFFFFFu; power *= 2) {
    asked.push_back(power - 1);
    asked.push_back(power);
  }
  for (std::uint64_t position : asked) {
    if (position > 0xFFFFFFFFu) break;
    std::pair<std::uint32_t, std::uint32_t> pair;
    try {
      pair = offsets.compact2Pair(static_cast<std::uint32_t>(position));
    } catch (const nolt::exception&) {
      // The positions are asked in rising order, so the first one refused ends the check without
      // an error. pair2Compact stands outside the try, and what it throws reaches the caller.
      break;  // past the last position
    }
    offsets.pair2Compact(pair.first, pair.second);
  }
}

void checkSheet(const std::u16string& path) {
  Collector collector;
  magma::EntityProcessor* slot = &collector;
  MefPool pool;
  magma::EntityLoader loader(&slot, 0, 0, pool.entryFor(0), path);
  if (loader.openPlots(nullptr) != magma::EntityLoader::kReady) {
    NOLT_THROW(nolt::exception, "filecheck::checkSheet no readable plot table in sheet '%ls'", path.c_str());
  }
  CategoryClassMask everything;  // every class
  for (int level = 0; level <= kDeepestLevel; ++level) {
    magma::LoadArea area(nullptr, nullptr);
    area.setRect(false, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld);
    loader.loadInViewWrapped(level, area, everything);
  }
  // Moved into a list of its own, so that entities collected during the load by address are not
  // appended to the list being passed in. Ids are not made unique: an entity met at several levels
  // is listed for each.
  std::vector<magma::MpvIds> ids = std::move(collector.ids);
  loader.loadByAddressesWrapped(ids);
  loader.entityCount(magma::EntityProvider::kAllPlots);
  // Asked last, so that the answer takes in the loads by level, by address and the count.
  if (loader.leftOutAPlot()) {
    NOLT_THROW(nolt::exception, "filecheck::checkSheet a plot cannot be decoded in sheet '%ls'", path.c_str());
  }
}

void checkXml(const std::u16string& path) {
  beacon::Doc document;
  document.open(path);
  std::size_t seen = 0;
  walk(document.tree(), seen);
}

void checkFile(const std::u16string& path) {
  if (hasExtension(path, u"ttr")) return checkRelation(path);
  if (hasExtension(path, u"thf") || hasExtension(path, u"thn")) return checkRelation(relationOfIndex(path));
  if (hasExtension(path, u"tcb")) return checkCodebook(path);
  if (hasExtension(path, u"ofs")) return checkTthOffset(path);
  if (hasExtension(path, u"mef")) return checkSheet(path);
  if (hasExtension(path, u"xml")) return checkXml(path);
  if (hasExtension(path, u"ico") || hasExtension(path, u"png")) return checkImage(path);
  if (hasExtension(path, u"tth")) {
    // Two formats share this extension; a file without the table magic goes to the hashed reader,
    // which has to accept or refuse it.
    if (magicOf(path) == tie_engine::kTthTableMagic) return checkTthTable(path);
    return checkHashedFile(path);
  }
  NOLT_THROW(nolt::exception, "filecheck::checkFile unknown kind of file '%ls'", path.c_str());
}

}  // namespace filecheck
