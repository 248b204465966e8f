// StyleResolver: the texts of map entities for their labels: street names,
// road numbers, house numbers and the names beside point entities. Map
// entities carry no texts: the resolver converts an entity's map ids into
// database ids, reads the texts through the entity lookup of the purpose
// "T" and keeps them in tables of its own, handing out 16-bit text ids.
// Everything is cached (by entity, by database row, by road-number text)
// until the caches are trimmed as a whole or the resolver is reset.
//
// Conversion and lookup errors (a table file that cannot be read) reach the
// caller. GUI thread only.
#ifndef AMBREL_RENDER_STYLE_RESOLVER_H_
#define AMBREL_RENDER_STYLE_RESOLVER_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "mapdata/Convert.h"
#include "mapdata/Lookup.h"
#include "render/label_texts.h"

class AtlasTree;

namespace magma {
struct MpvIdsEx;
}

class StyleResolver : public tie_deps::Lookup, public crust::LabelTexts {
 public:
  // trim empties the caches from this estimated size on.
  static constexpr std::int64_t kTrimSize = 100000;
  // The entities whose point label ids are kept at most.
  static constexpr std::size_t kEntityLabelLimit = 8192;

  // Empty caches, no base or configuration.
  StyleResolver();
  ~StyleResolver() override;

  // reset; then a given base and configuration replace the stored ones
  // (null keeps them) and the converter binds to the atlas. Neither is
  // owned; both must outlive the resolver's use of them.
  void bind(const AtlasTree& atlas, tie::base* base, tie_deps::DbsConfig* config);
  // Closes the converter, unbinds the lookup and empties every cache.
  void reset();

  // The entity's text id of the kind: kStreetName, kHouseNumbers,
  // kRoadNumber or kPointLabel; kNone when it has no such text; 0 for any
  // other kind. The lookup is bound on the first text query after a reset.
  std::uint16_t textIdOf(std::int32_t kind, const magma::MpvIdsEx& entity) override;
  // The text of an id of kind kStreetName, kRoadNumber or kPointLabel;
  // empty for other kinds and for ids not handed out.
  const std::u16string& text(std::uint16_t id, std::int32_t kind) const override;
  // The four house-number texts of an id of kind kHouseNumbers (missing
  // ones empty); four empty texts for ids not handed out.
  void houseNumberTexts(std::uint16_t id, std::array<std::u16string, kHouseNumberTexts>& out) const override;

  // Empties every cache once estimatedSize reaches kTrimSize. Ids handed
  // out before are meaningless afterwards, so the label layer trims only at
  // the start of a class, before it asks for ids.
  void trim() override;
  // Renewed by every reset (and so by bind).
  std::uint64_t version() const override { return version_; }
  std::int64_t estimatedSize() const;

 private:
  struct EntityIds {
    std::uint16_t name = kNone;
    std::uint16_t roadNumber = kNone;
    std::uint16_t houseNumbers = kNone;
  };
  struct Name {
    std::uint16_t roadNumber = kNone;
    std::u16string text;
  };

  EntityIds entityIdsOf(const magma::MpvIdsEx& entity);
  // The entity's point label id, kept by entity.
  std::uint16_t pointLabelOf(const magma::MpvIdsEx& entity);
  // The point label id of the entity's row, appended when new.
  std::uint16_t rowLabelOf(const magma::MpvIdsEx& entity);
  // The id of a road-number text, appended when new; kNone when the table
  // is full.
  std::uint16_t roadNumberId(const std::u16string& text);
  // The lookup's texts of the row, bound first when needed; false when the
  // lookup has no such row (or cannot be bound).
  bool rowTexts(const tie_deps::DbsIds& row, std::u16string& name, std::u16string& third);
  void clearCaches();

  tie_deps::Convert converter_;
  std::map<std::uint64_t, std::uint16_t> rowNames_;
  std::vector<Name> names_;
  std::vector<std::u16string> houseNumbers_;
  std::unordered_map<std::uint64_t, EntityIds> entityIds_;
  std::vector<std::u16string> pointLabels_;
  std::map<std::uint64_t, std::uint16_t> rowLabels_;
  // The point label id of each entity asked for, so that a point is not
  // converted again every frame. Its ids come from rowLabels_, which it
  // only short-cuts: it empties itself at kEntityLabelLimit entries and is
  // left out of estimatedSize.
  std::unordered_map<std::uint64_t, std::uint16_t> entityLabels_;
  std::vector<std::u16string> roadNumbers_;
  std::map<std::u16string, std::uint16_t> roadNumberIds_;
  tie_deps::DbsConfig* lookupConfig_ = nullptr;
  tie::base* lookupBase_ = nullptr;
  // Whether the lookup was bound since the last reset.
  bool lookupBound_ = false;
  std::uint64_t version_ = 0;
};

#endif  // AMBREL_RENDER_STYLE_RESOLVER_H_
