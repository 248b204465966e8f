/*
 * Turns the fonts found in the listed folders into file records, and each request for a family,
 * style and size into an index into a list of faces that point at those records. init comes first;
 * then folders are added, discoverFonts scans them, and selectFont answers from what the scan
 * kept. No FreeType object is stored per face: addFace and glyphSource look the size up in the
 * cache manager, which opens files through requestFace when it needs them. All of this state sits
 * in one PoolFontCore, made by init and dropped by release; without it selectFont gives
 * kInvalidFace.
 */
#include "render/pool_font.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "platform/file_system.h"
#include "platform/font_alias.h"
#include "platform/mul_div.h"
#include "render/glyph_source.h"

#include FT_MODULE_H

namespace ptolemaios {

// One scanned font file. Its address is the face identifier under which the
// cache manager knows the file, so records are held by pointer and never
// move.
struct FontFileCore {
  std::u16string family;
  std::u16string style;
  std::string path;  // UTF-8, as the system takes it
  // Place of the Unicode charmap in the face's charmap list. An index is kept because the cache
  // opens a face of its own, where a charmap pointer from the scan would mean nothing.
  std::int32_t charmapIndex = 0;
};

// One face handed out.
// The advances of codes below this are kept per face once measured: the
// label placer measures the names of every frame.
constexpr std::uint32_t kKeptAdvanceCodes = 512;

// The fileIndex is a place in PoolFontCore::files; discoverFonts empties both lists together, so
// an entry never outlives its file. Descent and ascent are 26.6.
struct FontFaceCore {
  std::int32_t fileIndex;
  std::int32_t size;
  std::int32_t descent;
  std::int32_t ascent;
  // By code below kKeptAdvanceCodes, -1 where not measured yet; empty until
  // the first measure.
  mutable std::vector<std::int32_t> advances;
};

// The key of a face asked for (family, style, size), and its order, which
// also compares a key with views of the names so that a lookup copies nothing.
using AskedKey = std::tuple<std::u16string, std::u16string, std::int32_t>;
using AskedView = std::tuple<std::u16string_view, std::u16string_view, std::int32_t>;

// Orders by family, then style, then size. Both view overloads reduce their argument to an
// AskedView, so stored keys and lookup views sort alike, which the map's transparent find depends
// on.
struct AskedLess {
  using is_transparent = void;
  static AskedView view(const AskedKey& key) { return {std::get<0>(key), std::get<1>(key), std::get<2>(key)}; }
  static const AskedView& view(const AskedView& key) { return key; }
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const {
    return view(a) < view(b);
  }
};

struct PoolFontCore {
  // The library keeps a pointer to this record and frees through it, so it must stay in place
  // until FT_Done_Library has run.
  FT_MemoryRec_ memory{};
  FT_Library library = nullptr;
  FTC_Manager manager = nullptr;
  // This cache and the image cache belong to the manager: FTC_Manager_Done destroys them too, and
  // both pointers must be cleared with it.
  FTC_CMapCache charmapCache = nullptr;
  FTC_ImageCache imageCache = nullptr;
  std::vector<std::unique_ptr<FontFileCore>> files;
  // A handle is an index here, so entries are only appended between scans, never removed or
  // reordered.
  std::vector<FontFaceCore> faces;
  // Handles by the asked family, style and size, so that a request served
  // by another style or an alias is answered again with the same face.
  std::map<AskedKey, std::int32_t, AskedLess> asked;
  // The families and styles no file serves, each warned about once.
  std::set<std::pair<std::u16string, std::u16string>> missing;
  // Kept across scans, since discoverFonts walks it again; it goes only with the whole core.
  std::vector<std::u16string> folders;
};

namespace {

// FreeType's memory, zeroed on allocation: the cache manager of FreeType 2.12
// leaves its node count and weight unset when it is made, and with a stray
// weight above the budget it would drop every glyph as soon as it is cached.
void* allocateZeroed(FT_Memory, long size) { return std::calloc(1, static_cast<std::size_t>(size)); }
void freeBlock(FT_Memory, void* block) { std::free(block); }
void* reallocateBlock(FT_Memory, long, long newSize, void* block) {
  return std::realloc(block, static_cast<std::size_t>(newSize));
}

// The cache manager's face requester: opens face 0 of the file record.
FT_Error requestFace(FTC_FaceID faceId, FT_Library library, FT_Pointer, FT_Face* face) {
  // The identifier is the record address that lookupSize and GlyphSource pass in, so a record must
  // live as long as the manager may still hold its face.
  const auto* file = static_cast<const FontFileCore*>(faceId);
  return FT_New_Face(library, file->path.c_str(), 0, face);
}

std::u16string nameOf(const char* name) { return name != nullptr ? nolt::toWide(name) : std::u16string(); }

bool hasSymbolCharmap(FT_Face face) {
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) return true;
  }
  return false;
}

// The FT_Size handed out belongs to the manager, and later lookups may evict it, so callers use it
// at once and do not store it.
bool lookupSize(FTC_Manager manager, FontFileCore* file, std::int32_t size, FT_Size* out) {
  if (manager == nullptr) return false;
  FTC_ScalerRec scaler{};
  scaler.face_id = file;
  // Only the low 16 bits of the size reach FreeType: 65546 (0x1000A) is looked up as 10.
  scaler.width = static_cast<FT_UInt>(size & 0xFFFF);
  scaler.height = static_cast<FT_UInt>(size & 0xFFFF);
  // Width and height are whole pixels, not 26.6 points at a resolution.
  scaler.pixel = 1;
  return FTC_Manager_LookupSize(manager, &scaler, out) == 0;
}

}  // namespace

// A code the face lacks is drawn as the space, code 32; if that is missing as well, the result is
// 0, the face's missing-glyph index.
FT_UInt GlyphSource::glyphIndex(std::uint32_t code) const {
  FT_UInt index = FTC_CMapCache_Lookup(charmapCache, faceId(), charmapIndex, code);
  return index != 0 ? index : FTC_CMapCache_Lookup(charmapCache, faceId(), charmapIndex, 32);
}

// The glyph stays the cache's property: the caller must not release it, and with no node requested
// to pin it, the next cache call may flush it. Embedded bitmaps are refused so that scalable faces
// give outlines.
FT_Glyph GlyphSource::glyph(FT_UInt index) const {
  FTC_ImageTypeRec type{};
  type.face_id = faceId();
  type.width = static_cast<FT_UInt>(size);
  type.height = static_cast<FT_UInt>(size);
  type.flags = FT_LOAD_NO_BITMAP;
  FT_Glyph glyph = nullptr;
  return FTC_ImageCache_Lookup(imageCache, &type, index, &glyph, nullptr) == 0 ? glyph : nullptr;
}

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// PoolFontCore, which the header only declares.
PoolFont::PoolFont() = default;

PoolFont::~PoolFont() { release(); }

void PoolFont::init() {
  release();
  core_ = std::make_unique<PoolFontCore>();
  cacheSize_ = kDefaultCacheSize;
  core_->memory.alloc = allocateZeroed;
  core_->memory.free = freeBlock;
  core_->memory.realloc = reallocateBlock;
  // Unlike FT_Init_FreeType, FT_New_Library registers no font drivers, so the modules are added by
  // hand; it is used to pass in our own memory functions.
  if (FT_New_Library(&core_->memory, &core_->library) == 0) {
    FT_Add_Default_Modules(core_->library);
    FT_Set_Default_Properties(core_->library);
  } else {
    core_->library = nullptr;
    logWarning(Logger::instance(), false, u"Can't initialise FreeType library");
  }
  // Runs without a library too: FTC_Manager_New then fails, and all three cache pointers end up
  // null.
  createCaches();
}

void PoolFont::createCaches() {
  // The two zeros select FreeType's default limits on open faces and sizes; only the byte budget
  // is ours.
  if (FTC_Manager_New(core_->library, 0, 0, static_cast<FT_ULong>(cacheSize_), requestFace, nullptr,
                      &core_->manager) != 0) {
    core_->manager = nullptr;
    logWarning(Logger::instance(), false, u"Can't initialize FreeType cache manager");
  }
  if (core_->manager == nullptr || FTC_CMapCache_New(core_->manager, &core_->charmapCache) != 0) {
    core_->charmapCache = nullptr;
    logWarning(Logger::instance(), false, u"Can't initialize FreeType charmap cache");
  }
  if (core_->manager == nullptr || FTC_ImageCache_New(core_->manager, &core_->imageCache) != 0) {
    core_->imageCache = nullptr;
    logWarning(Logger::instance(), false, u"Can't initialize FreeType glyph image cache");
  }
}

// Handles survive because faces hold indices and numbers, not FreeType objects. A GlyphSource
// obtained earlier still carries the old cache pointers and must be fetched again.
void PoolFont::setCacheSize(std::int32_t bytes) {
  if (core_ == nullptr || bytes == cacheSize_) return;
  cacheSize_ = bytes;
  if (core_->manager != nullptr) FTC_Manager_Done(core_->manager);
  core_->manager = nullptr;
  core_->charmapCache = nullptr;
  core_->imageCache = nullptr;
  createCaches();
}

void PoolFont::addFontFolder(std::u16string_view folder) {
  if (core_ == nullptr || !fileExists(folder, true)) return;
  // Compared as plain text, so two spellings of one folder are both scanned; the second pass adds
  // nothing, as its families and styles are already filed.
  if (std::find(core_->folders.begin(), core_->folders.end(), folder) != core_->folders.end()) return;
  core_->folders.emplace_back(folder);
}

void PoolFont::discoverFonts() {
  ++generation_;
  if (core_ == nullptr) return;
  // The records about to be freed are face identifiers; the cache must
  // not serve what it holds for them to a later record at the same place.
  if (core_->manager != nullptr) FTC_Manager_Reset(core_->manager);
  core_->faces.clear();
  // These answers are handles into the emptied face list, and remembered failures must go as well
  // so that newly found files can serve them.
  core_->asked.clear();
  core_->missing.clear();
  core_->files.clear();
  if (core_->library == nullptr) return;
  std::vector<std::u16string> names;
  for (const std::u16string& folder : core_->folders) {
    const filedriver::FilePath prefix = filedriver::FilePath(folder).withSeparator();
    for (std::u16string_view pattern : {u"*.ttc", u"*.ttf"}) {
      listDirectory(names, folder, pattern, false);
      for (const std::u16string& name : names) {
        const std::string path = platform::toSystemPath(prefix + name);
        FT_Face face = nullptr;
        // Only face 0 is opened, so a collection contributes its first font.
        if (FT_New_Face(core_->library, path.c_str(), 0, &face) != 0) continue;
        // FT_New_Face selects a Unicode charmap by itself when the file has one, so a null or
        // other charmap here means there is none to use.
        if (FT_IS_SCALABLE(face) && face->charmap != nullptr && face->charmap->encoding == FT_ENCODING_UNICODE &&
            !hasSymbolCharmap(face)) {
          auto file = std::make_unique<FontFileCore>();
          file->family = nameOf(face->family_name);
          file->style = nameOf(face->style_name);
          file->path = path;
          file->charmapIndex = FT_Get_Charmap_Index(face->charmap);
          // A file without a style name searches with an empty style, which matches any style, so
          // it is kept only when its family has no file yet.
          if (findFile(file->family, file->style) < 0) core_->files.push_back(std::move(file));
        }
        // The scan needed only the names and the charmap; the cache manager reopens the file by
        // path on demand.
        FT_Done_Face(face);
      }
    }
  }
}

// Names are compared exactly, case included, and the earliest scanned file wins.
std::int32_t PoolFont::findFile(std::u16string_view family, std::u16string_view style) const {
  const auto& files = core_->files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i]->family == family && (style.empty() || files[i]->style == style)) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t PoolFont::selectFont(const char16_t* family, const char16_t* style, std::int32_t size) {
  const std::u16string_view familyView = family != nullptr && *family != 0 ? family : u"Tahoma";
  const std::u16string_view styleView = style != nullptr && *style != 0 ? style : u"Regular";
  // Replaced before the lookup, so sizes 0 and 10 share one key and one handle.
  if (size == 0) size = kDefaultSize;
  if (core_ == nullptr) return kInvalidFace;
  // Looked up without copying the names: every label class asks every frame.
  auto known = core_->asked.find(AskedView(familyView, styleView, size));
  if (known != core_->asked.end()) return known->second;
  const std::u16string askedFamily(familyView);
  const std::u16string askedStyle(styleView);
  try {
    // A face no file serves is remembered as invalid too: asked for at
    // every label of every frame, it is warned about once.
    std::int32_t handle = addFace(askedFamily, askedStyle, size);
    // The warning is keyed without the size: a missing family asked for at 10 and then at 12 is
    // reported once.
    if (handle == kInvalidFace && core_->missing.emplace(askedFamily, askedStyle).second) {
      logWarning(Logger::instance(), false, u"PoolFont::selectFont - can't retrieve font %ls, %ls.",
                 askedFamily.c_str(), askedStyle.c_str());
    }
    // Skipped when addFace throws, so a failed size lookup is tried and logged again at the next
    // request, unlike a missing family.
    core_->asked.emplace(std::make_tuple(askedFamily, askedStyle, size), handle);
    return handle;
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    return kInvalidFace;
  }
}

// Reuses a face whose file bears exactly the requested names at this size. Otherwise it tries, in
// order, family with style, family in any style, alias with style, alias with the style's alias,
// and alias in any style. A request met by a fallback gets an entry of its own.
std::int32_t PoolFont::addFace(const std::u16string& family, const std::u16string& style, std::int32_t size) {
  auto& faces = core_->faces;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const FontFileCore& file = *core_->files[faces[i].fileIndex];
    if (faces[i].size == size && file.family == family && file.style == style) return static_cast<std::int32_t>(i);
  }
  std::int32_t fileIndex = findFile(family, style);
  if (fileIndex < 0) fileIndex = findFile(family, u"");
  const std::u16string_view alias = platform::fontFamilyAlias(family);
  if (fileIndex < 0 && !alias.empty()) {
    fileIndex = findFile(alias, style);
    const std::u16string_view aliasStyle = platform::fontStyleAlias(style);
    if (fileIndex < 0 && !aliasStyle.empty()) fileIndex = findFile(alias, aliasStyle);
    if (fileIndex < 0) fileIndex = findFile(alias, u"");
  }
  if (fileIndex < 0) return kInvalidFace;
  FT_Size ftSize = nullptr;
  if (!lookupSize(core_->manager, core_->files[fileIndex].get(), size, &ftSize)) {
    NOLT_THROW(nolt::exception, "PoolFont::selectFont - can't retrieve font %hs, %hs, %d.",
               nolt::toNarrow(family).c_str(), nolt::toNarrow(style).c_str(), size);
  }
  const FT_Face face = ftSize->face;
  const auto height = static_cast<std::int32_t>(ftSize->metrics.height);
  // Scales the box from font units to 26.6 by the ratio of the two line heights: with yMin -500, a
  // face height of 2000 and a scaled height of 1024 (16 pixels), the descent is -500 * 1024 / 2000
  // = -256, or 4 pixels below the baseline.
  faces.push_back({fileIndex, size, platform::mulDiv(static_cast<std::int32_t>(face->bbox.yMin), height, face->height),
                   platform::mulDiv(static_cast<std::int32_t>(face->bbox.yMax), height, face->height), {}});
  return static_cast<std::int32_t>(faces.size() - 1);
}

namespace {

// The pointer leads into the face vector, so it must not be used after a call that may add a face.
const FontFaceCore* faceAt(const PoolFontCore* core, std::int32_t face) {
  if (core == nullptr || face < 0 || static_cast<std::size_t>(face) >= core->faces.size()) return nullptr;
  const FontFaceCore& entry = core->faces[face];
  return entry.fileIndex >= 0 && static_cast<std::size_t>(entry.fileIndex) < core->files.size() ? &entry : nullptr;
}

}  // namespace

std::int32_t PoolFont::selectSizeOf(std::int32_t face, std::int32_t size) {
  const FontFaceCore* entry = faceAt(core_.get(), face);
  if (entry == nullptr) return selectFont(u"", u"", size);
  // The file's names outlive the call: selectFont copies them before it
  // adds a face or a file.
  const FontFileCore& file = *core_->files[entry->fileIndex];
  // The record is held by pointer, so its names stay put even when the face list reallocates; the
  // entry itself may not.
  return selectFont(file.family.c_str(), file.style.c_str(), size);
}

std::int32_t PoolFont::faceDescent(std::int32_t face) const {
  const FontFaceCore* entry = faceAt(core_.get(), face);
  return entry != nullptr ? entry->descent : 0;
}

std::int32_t PoolFont::faceAscent(std::int32_t face) const {
  const FontFaceCore* entry = faceAt(core_.get(), face);
  return entry != nullptr ? entry->ascent : 0;
}

std::int32_t PoolFont::faceSize(std::int32_t face) const {
  const FontFaceCore* entry = faceAt(core_.get(), face);
  return entry != nullptr ? entry->size : 0;
}

// This is the name of the file that serves the face, which differs from the family asked for when
// an alias was used.
std::u16string PoolFont::faceFamily(std::int32_t face) const {
  const FontFaceCore* entry = faceAt(core_.get(), face);
  return entry != nullptr ? core_->files[entry->fileIndex]->family : std::u16string();
}

std::u16string PoolFont::faceStyle(std::int32_t face) const {
  const FontFaceCore* entry = faceAt(core_.get(), face);
  return entry != nullptr ? core_->files[entry->fileIndex]->style : std::u16string();
}

// The library and caches are filled in even on failure; callers tell success by a non-null file.
// The size is looked up anew on each call, because the manager may have evicted it since.
GlyphSource PoolFont::glyphSource(std::int32_t face) const {
  GlyphSource source;
  if (core_ == nullptr) return source;
  source.library = core_->library;
  source.charmapCache = core_->charmapCache;
  source.imageCache = core_->imageCache;
  const FontFaceCore* entry = faceAt(core_.get(), face);
  if (entry == nullptr) return source;
  FontFileCore* file = core_->files[entry->fileIndex].get();
  FT_Size ftSize = nullptr;
  if (!lookupSize(core_->manager, file, entry->size, &ftSize)) return source;
  source.file = file;
  source.charmapIndex = file->charmapIndex;
  source.face = ftSize->face;
  source.size = entry->size;
  source.descent = entry->descent;
  source.ascent = entry->ascent;
  source.lineHeight = static_cast<std::int32_t>(ftSize->metrics.height);
  return source;
}

std::int32_t PoolFont::charAdvance(std::int32_t face, std::uint32_t code) const {
  const FontFaceCore* entry = faceAt(core_.get(), face);
  const bool kept = entry != nullptr && code < kKeptAdvanceCodes;
  if (kept && !entry->advances.empty() && entry->advances[code] >= 0) return entry->advances[code];
  const GlyphSource source = glyphSource(face);
  if (source.file == nullptr) return -1;
  FT_Glyph glyph = source.glyph(source.glyphIndex(code));
  // Not stored in the table, so a glyph that failed to load is tried again next time.
  if (glyph == nullptr) return 0;
  // A glyph's advance is 16.16, and dropping 10 bits leaves 26.6: 8 pixels are 524288, which
  // becomes 512, or 8 * 64.
  const auto advance = static_cast<std::int32_t>(glyph->advance.x >> 10);
  if (kept) {
    if (entry->advances.empty()) entry->advances.assign(kKeptAdvanceCodes, -1);
    entry->advances[code] = advance;
  }
  return advance;
}

std::int32_t PoolFont::fileCount() const { return core_ != nullptr ? static_cast<std::int32_t>(core_->files.size()) : 0; }

std::int32_t PoolFont::faceCount() const { return core_ != nullptr ? static_cast<std::int32_t>(core_->faces.size()) : 0; }

// Needs a live core, so call it between init and release; an index outside the list, negative
// included, makes at() throw std::out_of_range.
std::string PoolFont::filePath(std::int32_t index) const { return core_->files.at(index)->path; }

std::u16string PoolFont::fileFamily(std::int32_t index) const { return core_->files.at(index)->family; }

std::u16string PoolFont::fileStyle(std::int32_t index) const { return core_->files.at(index)->style; }

void PoolFont::release() {
  ++generation_;
  if (core_ == nullptr) return;
  core_->faces.clear();
  core_->asked.clear();
  // The manager goes first because it closes its faces through the library. The core comes last,
  // as it holds the file records and the memory functions both still use.
  if (core_->manager != nullptr) FTC_Manager_Done(core_->manager);
  if (core_->library != nullptr) FT_Done_Library(core_->library);
  core_.reset();
}

}  // namespace ptolemaios
