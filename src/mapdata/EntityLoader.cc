#include "mapdata/EntityLoader.h"

#include <algorithm>
#include <utility>

#include "foundation/convertor/planar_projector.h"
#include "foundation/exception.h"
#include "foundation/filedriver/file_stream_reader.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "mapdata/BlockFileEx.h"
#include "mapdata/DecodedPlots.h"
#include "mapdata/EntityProcessor.h"
#include "mapdata/LoadArea.h"
#include "mapdata/MefFormat.h"
#include "mapdata/MefPool.h"
#include "platform/text_codec.h"
#include "render_core/category_class_mask.h"

namespace magma {

namespace {

constexpr uint8_t kIconFlag = 0x08;
constexpr uint8_t kFineFlag = 0x10;
// The longest plot-info header: 15 groups.
constexpr uint32_t kLongestPlotInfo = mef::kPlotInfoFixedSize + mef::kGroupSize * 15;

// Moves the cursor over `bytes`; sets `bad` when they are not all there.
void skipBytes(PairCursor& at, uint64_t bytes) {
  if (bytes > at.remaining()) {
    at.cursor = at.end;
    at.bad = true;
    return;
  }
  at.cursor += bytes;
}

// The head of the record at the cursor: its class byte and its number of
// stored points. False when the record is malformed (cut short, or a
// variable record of no points).
bool readRecordHead(PairCursor& at, const PlotInfoMember& group, int32_t kind, uint8_t& classByte,
                    uint32_t& points) {
  classByte = at.readU8();
  if (kind == mef::kKindIcon) {
    points = 1;
  } else if (group.isVariable()) {
    points = at.readU16();
  } else {
    points = static_cast<uint32_t>(group.fixedExtra) + 1;
  }
  return !at.bad && points != 0;
}

// The bytes of a record's points.
uint64_t pointBytes(const PlotInfoMember& group, uint32_t points) {
  return static_cast<uint64_t>(group.firstCoding) + uint64_t{points - 1} * static_cast<uint64_t>(group.deltaCoding);
}

// Moves the cursor over the record at it, points undecoded. False when the
// record is malformed.
bool skipRecord(PairCursor& at, const PlotInfoMember& group, int32_t kind) {
  uint8_t classByte = 0;
  uint32_t points = 0;
  if (!readRecordHead(at, group, kind, classByte, points)) return false;
  skipBytes(at, pointBytes(group, points));
  return !at.bad;
}

// Whether every record the header announces lies whole within the data at
// `at` (a copy: the caller's cursor does not move). Costs cursor arithmetic
// only: no point is decoded.
bool recordsFit(PairCursor at, const PlotInfoEx& info, int32_t kind) {
  for (uint32_t g = 0; g < info.count(); ++g) {
    const PlotInfoMember& group = info.members[g];
    for (int32_t e = 0; e < group.entityCount; ++e) {
      if (!skipRecord(at, group, kind)) return false;
    }
  }
  return true;
}

// Whether the plot table keeps its own rules: every box has its minimum
// below or at its maximum, and the data offsets lie past the table and in
// index order (a plot's data ends where the next one's begins). An offset
// past the end of the file only leaves its plot out, when it is decoded.
bool tableSound(const BlockPlotEx& plots, uint64_t tableEnd) {
  uint64_t previous = tableEnd;
  for (uint32_t i = 0; i < plots.count(); ++i) {
    const BlockPlotMember& plot = plots.members[i];
    if (plot.minX > plot.maxX || plot.minY > plot.maxY) return false;
    if (!plot.hasData()) continue;
    if (plot.offset() < previous) return false;
    previous = plot.offset();
  }
  return true;
}

// Decodes a record's points into `buffer` (an area's ring closed). False
// when the data ends inside them.
bool decodePoints(PairCursor& at, const PlotInfoMember& group, const PlotInfoEx& info, uint32_t points,
                  int32_t kind, geometry::PointArray& buffer) {
  int shift = info.header.shift;
  buffer.clear(false);
  const TmPoint<int> first = pairDecoder(group.firstCoding)(at);
  TmPoint<int> point{placeCoordinate(first.x, shift, info.header.originX),
                     placeCoordinate(first.y, shift, info.header.originY)};
  buffer.append(point);
  if (kind == mef::kKindIcon) return !at.bad;
  PairDecoder delta = pairDecoder(group.deltaCoding);
  for (uint32_t k = 1; k < points && !at.bad; ++k) {
    const TmPoint<int> step = delta(at);
    point = TmPoint<int>{placeCoordinate(step.x, shift, point.x), placeCoordinate(step.y, shift, point.y)};
    buffer.append(point);
  }
  if (kind == mef::kKindArea) buffer.append(buffer[0]);
  return !at.bad;
}

// The flags of a record: the flag bits of a line's or area's class byte, or
// 0x08 for an icon, with the fine flag.
uint8_t flagsOf(int32_t kind, uint8_t classByte, uint8_t fine) {
  uint8_t own = kind == mef::kKindIcon ? kIconFlag : static_cast<uint8_t>((classByte >> 4) & 0x0E);
  return static_cast<uint8_t>(own | fine);
}

uint8_t classOf(int32_t kind, uint8_t classByte) {
  return kind == mef::kKindIcon ? classByte : static_cast<uint8_t>(classByte & 31);
}

void project(convertor::PlanarProjector* projector, geometry::PointArray& buffer, int32_t kind) {
  if (projector != nullptr) projector->forwardAll(buffer, kind);
}

// Decodes the record at the cursor into `buffer` and `record` (all but
// its place among a plot's points), record number `number` of its plot,
// whose entities of the finest level carry `fine`. False when the data
// ends inside the record.
bool decodeRecord(PairCursor& at, const PlotInfoMember& group, const PlotInfoEx& info, int32_t kind, uint8_t fine,
                  uint16_t number, geometry::PointArray& buffer, DecodedRecord& record) {
  uint8_t classByte = 0;
  uint32_t points = 0;
  if (!readRecordHead(at, group, kind, classByte, points) || !decodePoints(at, group, info, points, kind, buffer)) {
    return false;
  }
  record.entity = number;
  record.modelClass = classOf(kind, classByte);
  record.flags = flagsOf(kind, classByte, fine);
  record.count = buffer.count();
  geometry::Rect bounds;
  bounds.fromPoints(buffer.data(), buffer.count());
  record.bounds = bounds.box();
  return true;
}

// Makes `points` the buffer's content.
void copyInto(geometry::PointArray& buffer, const TmPoint<int>* points, uint32_t count) {
  buffer.clear(false);
  buffer.reserve(count, 0);
  for (uint32_t i = 0; i < count; ++i) buffer.append(points[i]);
}

}  // namespace

EntityLoader::EntityLoader(EntityProcessor* const* processorSlot, uint16_t category, uint16_t sheet,
                           MefPoolEntry& poolEntry, std::u16string path, DecodedPlots* decoded)
    : EntityProvider(kSheetLoader, processorSlot, category, sheet),
      path_(std::move(path)),
      poolEntry_(poolEntry),
      decoded_(decoded) {}

EntityLoader::~EntityLoader() {
  if (decoded_ != nullptr) decoded_->forget(this);
}

bool EntityLoader::plotMeetsArea(const BlockPlotMember& plot, const LoadArea& area) {
  geometry::Rect box(plot.minX * mef::kBoxUnit, plot.minY * mef::kBoxUnit, plot.maxX * mef::kBoxUnit,
                     plot.maxY * mef::kBoxUnit);
  if (!area.geographicRect.intersects(box.box())) return false;
  if (!area.exact) return true;
  TmPoint<int> ring[5] = {{box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY}, {box.minX, box.maxY},
                          {box.minX, box.minY}};
  return area.geographicPolygon.overlaps(geometry::VectorC(ring, 5));
}

int32_t EntityLoader::openPlots(const LoadArea* area) {
  if (state_ == kUnusable || state_ == kReady) return state_;
  if (state_ == kRootMissed && area != nullptr && plots_.count() > 0 && !plotMeetsArea(plots_.members[0], *area)) {
    return state_;
  }
  filedriver::FileStreamReader in;
  try {
    in.open(path_, 1);
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    return kUnusable;
  }
  BlockFileEx directory;
  if (!directory.read(in) || !directory.has(mef::kPlotMemberName)) {
    noteUnreadableTable(u"no plot table");
    state_ = kUnusable;
    return state_;
  }
  geometryKind_ = directory.header.geometryKind;
  state_ = kNotOpened;
  int32_t plotOffset = directory.find(mef::kPlotMemberName).offset;
  in.seek(plotOffset, 1);
  if (area != nullptr) {
    if (plots_.count() == 0) {
      if (!plots_.readRoot(in)) {
        noteUnreadableTable(u"the plot table is cut short");
        state_ = kUnusable;
      } else if (plots_.count() == 0) {
        state_ = kUnusable;
      }
    }
    if (state_ == kNotOpened) {
      if (plotMeetsArea(plots_.members[0], *area)) {
        in.seek(plotOffset, 1);
      } else {
        state_ = kRootMissed;
      }
    }
  }
  if (state_ == kNotOpened) {
    const bool read = plots_.read(in);
    if (!read) {
      noteUnreadableTable(u"the plot table is cut short");
    } else if (!tableSound(plots_, in.position())) {
      noteUnreadableTable(u"the plot table fails its checks");
    }
    state_ = read && !tableUnreadable_ && plots_.count() > 0 ? kReady : kUnusable;
    plotChecks_.assign(plots_.count(), kUnchecked);
  }
  if (state_ == kReady && geometryKind_ != mef::kKindIcon && geometryKind_ != mef::kKindLine &&
      geometryKind_ != mef::kKindArea) {
    noteUnreadableTable(u"unknown geometry kind");
    state_ = kUnusable;
  }
  // A table that failed to read keeps no count: entityCount and memorySize
  // read the table whatever the state.
  if (state_ == kUnusable) {
    plots_ = BlockPlotEx();
    plotChecks_.clear();
  }
  in.close();
  return state_;
}

bool EntityLoader::loadInView(int level, const LoadArea& area, const CategoryClassMask& mask) {
  if (processor() == nullptr || openPlots(&area) != kReady) return false;
  processor()->currentEntity().geometryKind = geometryKind_;
  poolEntry_.beginPass();
  walkPlots(0, level, area, mask);
  poolEntry_.endPass();
  return true;
}

void EntityLoader::walkPlots(uint32_t index, int level, const LoadArea& area, const CategoryClassMask& mask) {
  uint32_t count = plots_.count();
  while (index < count && plotMeetsArea(plots_.members[index], area)) {
    const BlockPlotMember& plot = plots_.members[index];
    if (plot.level() > level) {
      walkPlots(2 * index + 1, level, area, mask);
      index = 2 * index + 2;
      continue;
    }
    if (StepCursor* step = area.stepCursor) {
      step->index = std::min(step->index + 1, std::max<int32_t>(step->count - 1, 0));
      if (!step->goOn()) return;
    }
    if (plot.hasData()) viewPlot(index, area, mask);
    return;
  }
}

bool EntityLoader::plotIsSound(uint32_t index) {
  if (index >= plotChecks_.size()) plotChecks_.resize(index + 1, kUnchecked);
  uint8_t& check = plotChecks_[index];
  if (check == kUnchecked) {
    check = recordsFit(poolEntry_.cursor(), poolEntry_.plotInfo(), geometryKind_) ? kSound : kBroken;
  }
  if (check == kSound) return true;
  noteMalformed(index);
  return false;
}

bool EntityLoader::makeCurrent(uint32_t index) {
  if (poolEntry_.find(sheet(), static_cast<int32_t>(index))) return true;
  uint32_t offset = 0;
  uint32_t length = 0;
  if (plots_.dataRange(index, offset, length) &&
      poolEntry_.load(sheet(), static_cast<int32_t>(index), offset, length, path_)) {
    return true;
  }
  noteMalformed(index);
  return false;
}

void EntityLoader::noteUnreadableTable(std::u16string_view fault) {
  tableUnreadable_ = true;
  logWarning(Logger::instance(), false, u"%hs: category %u: %ls, the sheet is left out",
             platform::utf16ToUtf8(path_).c_str(), static_cast<unsigned>(category()),
             std::u16string(fault).c_str());
}

void EntityLoader::noteMalformed(uint32_t plot) {
  if (malformedLogged_) return;
  malformedLogged_ = true;
  logWarning(Logger::instance(), false, u"%hs: plot %u cannot be decoded, it is left out",
             platform::utf16ToUtf8(path_).c_str(), plot);
}

DecodedPlot* EntityLoader::keptPlot(uint32_t plot) const {
  return decoded_ != nullptr ? decoded_->find(this, plot) : nullptr;
}

void EntityLoader::viewPlot(uint32_t index, const LoadArea& area, const CategoryClassMask& mask) {
  DecodedPlot* kept = keptPlot(index);
  if (kept == nullptr && (!makeCurrent(index) || !plotIsSound(index))) return;
  EntityProcessor& target = *processor();
  convertor::PlanarProjector* projector = target.projector();
  MpvData& entity = target.currentEntity();
  entity.plot = static_cast<uint16_t>(index);
  entity.category = category();
  entity.sheet = sheet();
  entity.text = nullptr;
  geometry::PointArray& buffer = decodingBuffer();
  const int32_t kind = geometryKind_;
  const size_t minimum = kind == mef::kKindArea ? 4 : kind == mef::kKindLine ? 2 : 1;
  // A complete chain's planar points depend on the map points alone, so a
  // kept plot keeps them for the next view.
  const bool keepsPlanar = kept != nullptr && projector != nullptr &&
                           projector->kind() == convertor::PlanarProjector::kGeographicToPlanar;
  if (keepsPlanar) {
    kept->useChain(projector->chainStamp());
    kept->useMapping(projector->mappingStamp());
  }

  // Delivers the record, whose map points are at `mapPoints`, when its
  // class is wanted and it meets the area; false when the processor asks
  // to stop. The points of a fresh record are those in the buffer.
  auto deliver = [&](DecodedRecord& record, const TmPoint<int>* mapPoints) {
    entity.entity = record.entity;
    entity.modelClass = record.modelClass;
    entity.flags = record.flags;
    if (!mask.hasClass(record.modelClass)) return true;
    if (kind == mef::kKindIcon) {
      if (!area.geographicRect.containsPoint(mapPoints[0])) return true;
    } else if (!area.geographicRect.intersects(record.bounds)) {
      return true;
    }
    if (keepsPlanar && record.screened) {
      const ScreenSpan span = kept->screenSpans[&record - kept->records.data()];
      copyInto(buffer, kept->screenPoints.data() + span.first, span.count);
    } else if (keepsPlanar) {
      TmPoint<int>* planar = kept->planarPoints.data() + record.first;
      if (!record.planar) {
        std::copy_n(mapPoints, record.count, planar);
        projector->toPlanarAll(planar, record.count);
        record.planar = true;
      }
      projector->forwardFromPlanar(planar, record.count, buffer, kind);
      kept->keepScreenPoints(static_cast<uint32_t>(&record - kept->records.data()), buffer.data(), buffer.count());
    } else {
      if (mapPoints != buffer.data()) copyInto(buffer, mapPoints, record.count);
      project(projector, buffer, kind);
    }
    if (buffer.count() < minimum) return true;
    entity.points = buffer.data();
    entity.pointCount = static_cast<int32_t>(kind == mef::kKindIcon ? 1 : buffer.count());
    if (area.exact) {
      geometry::VectorC shape(buffer.data(), buffer.count());
      bool meets = kind == mef::kKindIcon   ? area.projectedPolygon.containsPoint(buffer[0], 0)
                   : kind == mef::kKindLine ? area.projectedPolygon.intersectsPolyline(shape, 0)
                                            : area.projectedPolygon.overlaps(shape);
      if (!meets) return true;
    }
    return target.processEntity();
  };

  if (kept != nullptr) {
    for (DecodedRecord& record : kept->records) {
      if (!deliver(record, kept->mapPoints.data() + record.first)) return;
    }
    if (kept->cutShort) noteMalformed(index);
    return;
  }
  // Each record is delivered as soon as it is decoded, from the buffer; a
  // store takes a copy of every record first, and the whole plot.
  DecodedPlot freshPlot;
  DecodedPlot* const fresh = decoded_ != nullptr ? &freshPlot : nullptr;
  bool delivering = true;
  bool cutShort = false;
  const uint8_t fine = index >= (plots_.count() - 1) / 2 ? kFineFlag : 0;
  const PlotInfoEx& info = poolEntry_.plotInfo();
  PairCursor& at = poolEntry_.cursor();
  uint16_t number = 0;
  for (uint32_t g = 0; g < info.count() && !cutShort; ++g) {
    const PlotInfoMember& group = info.members[g];
    for (int32_t e = 0; e < group.entityCount; ++e, ++number) {
      DecodedRecord record;
      if (!decodeRecord(at, group, info, kind, fine, number, buffer, record)) {
        cutShort = true;
        break;
      }
      if (fresh != nullptr) {
        record.first = static_cast<uint32_t>(fresh->mapPoints.size());
        fresh->mapPoints.insert(fresh->mapPoints.end(), buffer.begin(), buffer.end());
        fresh->records.push_back(record);
      }
      if (delivering) delivering = deliver(record, buffer.data());
      // A plot to keep is decoded to its end, whatever the processor says.
      if (!delivering && fresh == nullptr) return;
    }
  }
  if (cutShort && delivering) noteMalformed(index);
  if (fresh != nullptr) {
    fresh->cutShort = cutShort;
    fresh->planarPoints.resize(fresh->mapPoints.size());
    decoded_->keep(this, index, std::move(*fresh));
  }
}

bool EntityLoader::loadByAddresses(const std::vector<MpvIds>& ids) {
  if (processor() == nullptr || openPlots(nullptr) != kReady) return false;
  poolEntry_.beginPass();
  decodeByAddress(ids);
  poolEntry_.endPass();
  return true;
}

void EntityLoader::decodeByAddress(const std::vector<MpvIds>& ids) {
  EntityProcessor& target = *processor();
  convertor::PlanarProjector* projector = target.projector();
  MpvData& entity = target.currentEntity();
  int32_t kind = geometryKind_;
  entity.geometryKind = kind;
  entity.category = category();
  entity.sheet = sheet();
  entity.plot = 0xFFFF;
  entity.text = nullptr;
  geometry::PointArray& buffer = decodingBuffer();
  // Where the last entity decoded begins. A later entity of the same plot
  // (ids come sorted by plot and entity; a route's roads are tens of
  // entities of a few plots) is reached from there instead of by skipping
  // every record before it again: a record is decoded from its own bytes
  // alone, and a sound plot's records all fit, so the walk ends on the same
  // record either way. It holds while the plot's bytes are where they were.
  struct Decoded {
    const uint8_t* entities = nullptr;
    const uint8_t* record = nullptr;
    uint16_t plot = 0;
    uint32_t entity = 0;
    uint32_t group = 0;
    // The record's index within its group.
    uint32_t inGroup = 0;
  } last;
  // Hands the record in the buffer, of `modelClass` and `flags`, to the
  // processor; false when it asks to stop.
  auto deliver = [&](uint8_t modelClass, uint8_t flags) {
    entity.modelClass = modelClass;
    entity.flags = flags;
    project(projector, buffer, kind);
    entity.points = buffer.data();
    entity.pointCount = static_cast<int32_t>(kind == mef::kKindIcon ? 1 : buffer.count());
    return target.processEntity();
  };
  for (const MpvIds& id : ids) {
    entity.plot = id.plot;
    entity.entity = id.entity;
    if (id.plot >= plots_.count() || !plots_.members[id.plot].hasData()) return;
    // A plot a view kept decoded holds each record up to any it could not
    // decode, as decoding it here gives it (its plot is sound, and the file
    // does not change while the loader lives): its points are copied rather
    // than the plot read and walked again. A route's roads mostly lie in
    // plots the map shows.
    if (DecodedPlot* kept = keptPlot(id.plot);
        kept != nullptr && id.entity < kept->records.size()) {
      const DecodedRecord& record = kept->records[id.entity];
      copyInto(buffer, kept->mapPoints.data() + record.first, record.count);
      // The pool entry's cursor is no longer where the last record was.
      last.record = nullptr;
      if (!deliver(record.modelClass, record.flags)) return;
      continue;
    }
    if (!makeCurrent(id.plot)) return;
    if (!plotIsSound(id.plot)) continue;
    const PlotInfoEx& info = poolEntry_.plotInfo();
    PairCursor& at = poolEntry_.cursor();
    const uint8_t* entities = at.cursor;
    // Find the entity's group, skipping the records before it.
    uint32_t rest = id.entity;
    uint32_t firstGroup = 0;
    uint32_t passed = 0;
    if (last.record != nullptr && last.entities == entities && last.plot == id.plot && id.entity > last.entity) {
      at.cursor = last.record;
      rest = id.entity - last.entity;
      firstGroup = last.group;
      passed = last.inGroup;
    }
    last.record = nullptr;
    const PlotInfoMember* group = nullptr;
    uint32_t groupIndex = 0;
    uint32_t inGroup = 0;
    for (uint32_t g = firstGroup; g < info.count() && group == nullptr && !at.bad; ++g) {
      const PlotInfoMember& candidate = info.members[g];
      const uint32_t before = g == firstGroup ? passed : 0;
      uint32_t count = static_cast<uint32_t>(candidate.entityCount) - before;
      uint32_t skip = std::min(count, rest);
      if (kind == mef::kKindIcon || !candidate.isVariable()) {
        uint64_t size = kind == mef::kKindIcon ? 1u + candidate.firstCoding : candidate.recordSize;
        skipBytes(at, size * skip);
      } else {
        for (uint32_t r = 0; r < skip && !at.bad; ++r) {
          if (!skipRecord(at, candidate, kind)) at.bad = true;
        }
      }
      if (rest < count) {
        group = &candidate;
        groupIndex = g;
        inGroup = before + skip;
      }
      rest -= skip;
    }
    const uint8_t* record = at.cursor;
    uint8_t classByte = 0;
    uint32_t points = 0;
    if (group == nullptr || !readRecordHead(at, *group, kind, classByte, points) ||
        !decodePoints(at, *group, info, points, kind, buffer)) {
      noteMalformed(id.plot);
      continue;
    }
    last = Decoded{entities, record, id.plot, id.entity, groupIndex, inGroup};
    uint8_t fine = id.plot >= (plots_.count() - 1) / 2 ? kFineFlag : 0;
    if (!deliver(classOf(kind, classByte), flagsOf(kind, classByte, fine))) return;
  }
}

bool EntityLoader::projectAsKept(const MpvData& entity, convertor::PlanarProjector& projector, int32_t mode,
                                 geometry::PointArray& out) {
  DecodedPlot* kept = keptPlot(entity.plot);
  if (kept == nullptr || projector.kind() != convertor::PlanarProjector::kGeographicToPlanar ||
      kept->chainStamp != projector.chainStamp() || entity.entity >= kept->records.size()) {
    return false;
  }
  const uint32_t index = entity.entity;
  const DecodedRecord& record = kept->records[index];
  if (!record.planar || entity.pointCount < 0 || record.count != static_cast<uint32_t>(entity.pointCount)) {
    return false;
  }
  const TmPoint<int>* mapPoints = kept->mapPoints.data() + record.first;
  if (!std::equal(mapPoints, mapPoints + record.count, entity.points)) return false;
  // A record's kept output was made in its loader's own mode.
  if (record.screened && mode == geometryKind_ && kept->mappingStamp == projector.mappingStamp()) {
    const ScreenSpan span = kept->screenSpans[index];
    copyInto(out, kept->screenPoints.data() + span.first, span.count);
  } else {
    projector.forwardFromPlanar(kept->planarPoints.data() + record.first, record.count, out, mode);
  }
  return true;
}

uint32_t EntityLoader::entityCount(uint16_t plot) {
  uint32_t count = plots_.count();
  uint32_t first = plot == kAllPlots ? 0 : plot;
  uint32_t last = plot == kAllPlots ? count : std::min<uint32_t>(count, plot + 1u);
  if (first >= last) return 0;
  filedriver::FileStreamReader in;
  try {
    in.open(path_, 1);
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    return 0;
  }
  uint32_t total = 0;
  for (uint32_t i = first; i < last; ++i) {
    uint32_t offset = 0;
    uint32_t length = 0;
    if (!plots_.members[i].hasData() || !plots_.dataRange(i, offset, length)) continue;
    // The whole header, however many groups it has.
    uint8_t header[kLongestPlotInfo];
    uint32_t wanted = std::min(length, kLongestPlotInfo);
    in.seek(static_cast<int32_t>(offset), 1);
    uint32_t got = in.read(header, wanted);
    PlotInfoEx info;
    if (info.parseRecord(header, got) == 0) continue;
    for (uint32_t g = 0; g < info.count(); ++g) total += static_cast<uint32_t>(info.members[g].entityCount);
  }
  in.close();
  return total;
}

}  // namespace magma
