// crust::LabelTextTable: label texts held in memory, entity by entity, for
// frames drawn from in-memory scenes (tools, benchmarks) rather than over a
// search database. Equal street names share one id, as do equal road
// numbers, so that the label layer joins the lines of one street.
#ifndef AMBREL_RENDER_LABEL_TEXT_TABLE_H_
#define AMBREL_RENDER_LABEL_TEXT_TABLE_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/label_texts.h"

namespace magma {
struct MpvIds;
}

namespace crust {

class LabelTextTable : public LabelTexts {
 public:
  // The texts of one entity; empty ones count as none.
  struct EntityTexts {
    std::u16string streetName;
    std::u16string roadNumber;
    std::array<std::u16string, kHouseNumberTexts> houseNumbers;
    std::u16string pointLabel;
  };

  // Sets the texts of the entity with these ids (category, sheet, plot,
  // entity), replacing earlier ones.
  void add(const magma::MpvIds& entity, const EntityTexts& texts);
  // Forgets every text.
  void clear();

  std::uint16_t textIdOf(std::int32_t kind, const magma::MpvIdsEx& entity) override;
  const std::u16string& text(std::uint16_t id, std::int32_t kind) const override;
  void houseNumberTexts(std::uint16_t id, std::array<std::u16string, kHouseNumberTexts>& out) const override;
  // Nothing: the table is the texts' only copy.
  void trim() override {}
  // Renewed by every add and clear.
  std::uint64_t version() const override { return version_; }

 private:
  // A shared id of `text` in `texts`, appended when new; kNone for an
  // empty text.
  static std::uint16_t idOf(const std::u16string& text, std::vector<std::u16string>& texts,
                            std::map<std::u16string, std::uint16_t>& ids);

  struct Ids {
    std::uint16_t streetName = kNone;
    std::uint16_t roadNumber = kNone;
    std::uint16_t houseNumbers = kNone;
    std::uint16_t pointLabel = kNone;
  };
  std::map<std::uint64_t, Ids> entities_;
  std::vector<std::u16string> streetNames_;
  std::map<std::u16string, std::uint16_t> streetNameIds_;
  std::vector<std::u16string> roadNumbers_;
  std::map<std::u16string, std::uint16_t> roadNumberIds_;
  std::vector<std::array<std::u16string, kHouseNumberTexts>> houseNumbers_;
  std::vector<std::u16string> pointLabels_;
  std::uint64_t version_ = 0;
};

}  // namespace crust

#endif  // AMBREL_RENDER_LABEL_TEXT_TABLE_H_
