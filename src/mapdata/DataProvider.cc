/*
 * Keeps the list of entity sources, one loader per active block file plus the user holders, and
 * passes load requests on to those that match. The list is sorted by category and then sheet;
 * find() searches it by halves and loadInView relies on equal categories lying together, so
 * additions are followed by a sort. Sources receive the address of the processor pointer, and each
 * load call sets that pointer before it reaches a source. Loaders also use the pool and the
 * decoded plots, which therefore have to outlive them.
 */
#include "mapdata/DataProvider.h"

#include <algorithm>
#include <utility>

#include "foundation/exception.h"
#include "foundation/filedriver/file_stream_reader.h"
#include "mapdata/BlockFileEx.h"
#include "foundation/site_log.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DecodedPlots.h"
#include "mapdata/EntityHolder.h"
#include "mapdata/EntityLoader.h"
#include "mapdata/EntityProcessor.h"
#include "mapdata/MefPool.h"
#include "render_core/category_class_mask.h"
#include "storage/atlas_services.h"

namespace magma {

namespace {

constexpr char kExtraMember[] = "EXTRA";

// Must give the same order as the pair comparison in find(), or the search there would miss
// sources that are present.
bool sourceBefore(const std::unique_ptr<EntityProvider>& a, const std::unique_ptr<EntityProvider>& b) {
  if (a->category() != b->category()) return a->category() < b->category();
  return a->sheet() < b->sheet();
}

}  // namespace

DataProvider::DataProvider(const CategorySet& categories)
    : decoded_(std::make_unique<DecodedPlots>()), categories_(categories) {}

DataProvider::~DataProvider() {
  // Loaders refer to the cache's entries.
  sources_.clear();
}

void DataProvider::sortSources() {
  if (sources_.size() >= 2) std::sort(sources_.begin(), sources_.end(), sourceBefore);
}

void DataProvider::refresh(const AtlasCategoriser& atlas, bool dropHolders) {
  std::vector<std::unique_ptr<EntityProvider>> kept;
  for (std::unique_ptr<EntityProvider>& source : sources_) {
    if (source->providerKind() == EntityProvider::kHolder && !dropHolders) kept.push_back(std::move(source));
  }
  // The old loaders were handed entries of the pool, so they go before the pool is replaced.
  sources_.clear();
  pool_ = std::make_unique<MefPool>();
  try {
    for (const auto& [id, record] : categories_.records()) {
      // Categories with no cache slots get no entry of their own in the pool.
      if (record.cacheSlots != 0) pool_->addEntry(id, record.cacheSlots, record.cacheSlotSize);
    }
    for (const AtlasFile& file : atlas.filesOfKind(AtlasCategoriser::kBlockFiles, AtlasCategoriser::kActiveSheets)) {
      uint16_t category = static_cast<uint16_t>(file.number);
      sources_.push_back(
          std::make_unique<EntityLoader>(&processor_, category, file.mapId, pool_->entryFor(category), file.path,
                                         decoded_.get()));
    }
  } catch (const nolt::exception& e) {
    // A failure ends the building of loaders at that point; those already made stay in the list.
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
  }
  // Done after the try block, so the user holders come back even when building the loaders failed.
  for (std::unique_ptr<EntityProvider>& holder : kept) sources_.push_back(std::move(holder));
  sortSources();
}

void DataProvider::loadInView(EntityProcessor& processor, int32_t zoom, const LoadArea& area,
                              const CategoryClassMask& mask) {
  processor_ = &processor;
  uint16_t filter = mask.category;
  uint16_t lastCategory = 0;
  const CategoryRecord* record = nullptr;
  int level = -1;
  for (const std::unique_ptr<EntityProvider>& source : sources_) {
    if (filter != 0 && source->category() != filter) continue;
    // The list is sorted, so the record and level are looked up once per category and reused for
    // all its sheets. With zooms of 2500 and 40000, a zoom of 3000 loads level 1.
    if (source->category() != lastCategory) {
      lastCategory = source->category();
      record = categories_.find(lastCategory);
      if (record != nullptr) level = CategorySet::levelFor(record->zooms, zoom);
    }
    // Sources of a category the set does not know are skipped, since there are no thresholds to
    // choose a level by.
    if (record == nullptr) continue;
    source->loadInViewWrapped(level, area, mask);
  }
}

// Cuts the ids into runs of one category and sheet, at most kBatchSize long, and hands each run to
// its source. Runs are not merged: ids of sheets A, A, B, A make three batches, so grouped input
// means fewer calls.
void DataProvider::loadByAddresses(EntityProcessor& processor, const std::vector<MpvIds>& ids, bool sortBatches) {
  processor_ = &processor;
  std::vector<MpvIds> batch;
  batch.reserve(kBatchSize);
  auto deliver = [&] {
    if (batch.empty()) return;
    // Sorting reorders ids within one batch only; the batches keep the order of the input.
    if (sortBatches) std::sort(batch.begin(), batch.end(), idsBefore);
    // A batch whose category and sheet have no source is dropped without notice.
    if (EntityProvider* source = find(batch.front().category, batch.front().sheet)) {
      source->loadByAddressesWrapped(batch);
    }
    batch.clear();
  };
  for (const MpvIds& id : ids) {
    if (!batch.empty() && (id.category != batch.front().category || id.sheet != batch.front().sheet ||
                           batch.size() == kBatchSize)) {
      deliver();
    }
    batch.push_back(id);
  }
  // The loop delivers only when the next id starts a new batch, so the last one is still waiting
  // here.
  deliver();
}

EntityProvider* DataProvider::find(uint16_t category, uint16_t sheet) const {
  auto at = std::lower_bound(sources_.begin(), sources_.end(), std::make_pair(category, sheet),
                             [](const std::unique_ptr<EntityProvider>& s, std::pair<uint16_t, uint16_t> key) {
                               return std::make_pair(s->category(), s->sheet()) < key;
                             });
  // The search stops at the first source not below the key, which may be a different one: looking
  // for (5, 7) among (5, 3) and (5, 9) stops at (5, 9) and must answer null.
  if (at == sources_.end() || (*at)->category() != category || (*at)->sheet() != sheet) return nullptr;
  return at->get();
}

EntityHolder* DataProvider::findProviderByCategory(uint16_t category) const {
  for (const std::unique_ptr<EntityProvider>& source : sources_) {
    // The kind check is what permits the static_cast below it.
    if (source->category() == category && source->providerKind() == EntityProvider::kHolder) {
      return static_cast<EntityHolder*>(source.get());
    }
  }
  return nullptr;
}

uint32_t DataProvider::entityCount(uint16_t category, uint16_t sheet, uint16_t plot) const {
  EntityProvider* source = find(category, sheet);
  return source != nullptr ? source->entityCount(plot) : 0;
}

int DataProvider::addUserEntityHolder(uint16_t category, int32_t geometryKind) {
  if (find(category, EntityHolder::kUserSheet) != nullptr) return kUnchanged;
  sources_.push_back(std::make_unique<EntityHolder>(&processor_, category, geometryKind, this));
  sortSources();
  return kDone;
}

int DataProvider::removeUserEntityHolder(uint16_t category) {
  auto at = std::find_if(sources_.begin(), sources_.end(),
                         [&](const std::unique_ptr<EntityProvider>& s) { return s->category() == category; });
  if (at == sources_.end()) return kUnchanged;
  sources_.erase(at);
  return kDone;
}

uint32_t DataProvider::forwardToProvider(uint16_t category, uint16_t sheet, uint8_t* buffer, uint32_t size) const {
  const EntityProvider* source = find(category, sheet);
  // Only sheet loaders have a file path to read from, and the cast to EntityLoader below depends
  // on this check.
  if (source == nullptr || source->providerKind() != EntityProvider::kSheetLoader) return 0;
  filedriver::FileStreamReader in;
  try {
    in.open(static_cast<const EntityLoader*>(source)->path(), 1);
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    return 0;
  }
  BlockFileEx directory;
  if (!directory.read(in) || !directory.has(kExtraMember)) return 0;
  uint32_t offset = static_cast<uint32_t>(directory.find(kExtraMember).offset);
  uint32_t fileSize = in.fileSize();
  // Also keeps the subtraction that follows from wrapping below zero.
  if (offset >= fileSize) return 0;
  uint64_t left = fileSize - offset;
  // The block's length, read no further than the file goes.
  in.seek(static_cast<int32_t>(offset), 1);
  uint32_t records = in.readU16();
  // Starts at 2 for the record count; each record adds its 16-bit length word and its data. Two
  // records of 10 and 4 bytes give 2 + 12 + 6 = 20. The loop condition ensures that the next
  // length word lies within the file.
  uint64_t length = 2;
  for (uint32_t r = 0; r < records && length + 2 <= left; ++r) {
    in.seek(static_cast<int32_t>(offset + length), 1);
    length += 2 + uint64_t{in.readU16()};
  }
  // The smallest of buffer, block and rest of the file: a block of 20 bytes with a buffer of 16
  // gives the first 16.
  uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>({size, length, left}));
  // Walking the records moved the reader, so it returns to the start of the block.
  in.seek(static_cast<int32_t>(offset), 1);
  return in.read(buffer, wanted);
}

}  // namespace magma
