// kanagom::HighlightsProfile ("highlights"): the profile of every highlight
// object of the program (search results, the highlight of a chosen user
// object, computed routes). Visibility and colour belong to the whole
// object, kept in its "visible" and "color"; each record is seven 16-bit
// values: entry number high and low, highlight category, sheet, plot,
// entity and category of the map element.
#ifndef AMBREL_USEROBJECTS_HIGHLIGHTS_PROFILE_H_
#define AMBREL_USEROBJECTS_HIGHLIGHTS_PROFILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "userobjects/highlight_groups.h"

namespace kanagom {

class HighlightsProfile : public AHighlightsProfile {
 public:
  explicit HighlightsProfile(tube* engine);
  ~HighlightsProfile() override;

  std::string profileName() const override;
  bool reservedQuery(const attribute& question, attribute& answer) override;
  // The base's actions; an index past them answers true, a negative one
  // false.
  bool applyAction(usrObject& object, std::int32_t action, usrObject* other) override;
  // The base's availability; false for an index outside its actions.
  bool isActionAvailable(usrObject& object, std::int32_t action) override;

  std::int32_t recordWidth() const override { return 7; }
  bool perRecordState() const override { return false; }
  // The record index is not read: the state is the object's.
  bool isVisible(usrObject& object, std::uint32_t record) override;
  void setVisible(usrObject& object, std::uint32_t record, bool visible) override;
  std::uint32_t color(usrObject& object, std::uint32_t record) override;
  void setColor(usrObject& object, std::uint32_t record, std::uint32_t colour) override;
  // Appends entry >> 16, entry & 0xFFFF, 0, sheet, plot, entity, category;
  // the colour is not stored in the record.
  void appendRecord(std::uint32_t entry, const magma::MpvIds& element, std::uint32_t colour,
                    std::vector<std::uint16_t>& data) override;

 private:
  // The number of the base's actions.
  std::int32_t baseActionCount_;
};

}  // namespace kanagom

#endif  // AMBREL_USEROBJECTS_HIGHLIGHTS_PROFILE_H_
