// PoolFont: the renderer's store of scalable fonts. It scans font folders,
// keeps one file per family and style, hands out face handles for a
// (family, style, pixel size) triple and gives the text code what it needs
// to fetch glyphs from FreeType's cache subsystem: a charmap cache and a
// glyph image cache under one cache manager with a byte budget.
//
// A face handle names an entry of the face list by its place, so it stays
// valid while the list grows, until the next scan; -1 is the invalid handle.
// Used on the GUI thread only.
#ifndef AMBREL_RENDER_POOL_FONT_H_
#define AMBREL_RENDER_POOL_FONT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ptolemaios {

struct GlyphSource;
struct PoolFontCore;

class PoolFont {
 public:
  static constexpr std::int32_t kInvalidFace = -1;
  static constexpr std::int32_t kDefaultCacheSize = 0x30000;
  static constexpr std::int32_t kDefaultSize = 10;

  PoolFont();
  ~PoolFont();
  PoolFont(const PoolFont&) = delete;
  PoolFont& operator=(const PoolFont&) = delete;

  // Releases what an earlier init made, sets the budget to the default and
  // creates the FreeType library, the
  // cache manager and its two caches; each step that fails is logged as a
  // warning and initialisation goes on (lookups then fail).
  void init();
  // Destroys the cache manager with everything cached and creates it anew
  // with `bytes` as its budget; nothing when the budget is unchanged. The
  // file and face lists are kept.
  void setCacheSize(std::int32_t bytes);
  std::int32_t cacheSize() const { return cacheSize_; }
  // Changes whenever the files may change (release, discovery), so that
  // what was kept about them can be dropped.
  std::uint32_t generation() const { return generation_; }

  // Appends `folder` to the folders to scan when it names an existing
  // folder that is not listed yet (each style reload hands the folders
  // again); otherwise nothing.
  void addFontFolder(std::u16string_view folder);
  // Empties the file and face lists (every handle taken before is void) and
  // scans every folder in the order added, its ".ttc" files and then its
  // ".ttf" files in listing order. A file is kept when it opens, is scalable
  // and has a Unicode charmap selected and no Symbol charmap; the first file
  // found for a family and style wins.
  void discoverFonts();

  // The face of `family` (null or empty: "Tahoma") in `style` (null or
  // empty: "Regular") at `size` pixels (0: 10). The first file of the family
  // and style, else the first of the family in any style; a family with no
  // file resolves through the platform's font aliases. Asking again for
  // the same triple answers the same handle. A failure is logged as an
  // error and gives kInvalidFace; it never throws.
  std::int32_t selectFont(const char16_t* family, const char16_t* style, std::int32_t size);
  // selectFont of the family and style of `face` (empty for an invalid
  // handle) at `size`, without copying the names: every text drawer asks
  // every frame.
  std::int32_t selectSizeOf(std::int32_t face, std::int32_t size);

  // The face's bounding-box bottom and top at its size, 26.6; 0 for an
  // invalid handle.
  std::int32_t faceDescent(std::int32_t face) const;
  std::int32_t faceAscent(std::int32_t face) const;
  // The names of the face's file; empty for an invalid handle.
  std::u16string faceFamily(std::int32_t face) const;
  std::u16string faceStyle(std::int32_t face) const;
  // The pixel size of the face; 0 for an invalid handle.
  std::int32_t faceSize(std::int32_t face) const;

  // What the text code fetches glyphs of `face` with; its file is null when
  // the handle is invalid or the size cannot be looked up.
  GlyphSource glyphSource(std::int32_t face) const;
  // The hinted horizontal advance of the glyph of `code` (the space's when
  // the face lacks it), 26.6, no kerning; -1 for an invalid face, 0 when
  // the glyph cannot be loaded.
  std::int32_t charAdvance(std::int32_t face, std::uint32_t code) const;

  // Scanned files and handed-out faces, for tools and tests.
  std::int32_t fileCount() const;
  std::int32_t faceCount() const;
  // The path (UTF-8) and names of scanned file `index`.
  std::string filePath(std::int32_t index) const;
  std::u16string fileFamily(std::int32_t index) const;
  std::u16string fileStyle(std::int32_t index) const;

  // Empties the lists and destroys the cache manager, the library and the
  // folder list. init() may follow.
  void release();

 private:
  // kInvalidFace when no file serves the family and style; throws
  // nolt::exception when the file has no such size.
  std::int32_t addFace(const std::u16string& family, const std::u16string& style, std::int32_t size);
  // The index of the first file of `family` in `style`, or of the family in
  // any style when `style` is empty; -1 when there is none.
  std::int32_t findFile(std::u16string_view family, std::u16string_view style) const;
  void createCaches();

  std::int32_t cacheSize_ = kDefaultCacheSize;
  std::uint32_t generation_ = 0;
  std::unique_ptr<PoolFontCore> core_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_POOL_FONT_H_
