// kanagom::AHighlightsProfile: the base of the profiles of highlight
// objects. A highlight draws chosen map elements (the roads of a route, the
// results of a search) again in highlight categories of the map's user
// entities, with a fill and a frame colour. Its attribute "highlight_data"
// holds one record of 16-bit values per element, grouped into numbered
// entries:
//
//   0, 1  entry number, high and low 16 bits
//   2     highlight category; 0 until the record is first shown
//   3     sheet (map id) of the element
//   4     plot
//   5     entity
//   6     category of the element
//
// The concrete profile decides the record width (at least 7), where
// visibility and colour are kept and how a record is built.
//
// A highlight is built as a group: openGroup puts a new object into the
// tube and blocks map redrawing, addHighlightEntry collects records, and
// commitGroup stores them on the object, shows it, colours its categories,
// zooms the map to it and releases the block.
//
// Every map operation goes through the "EffectorMeat" effector of the tube.
// Highlight categories are counted per object, element category and
// colour: the map category is removed when its last record releases it.
#ifndef AMBREL_USEROBJECTS_HIGHLIGHT_GROUPS_H_
#define AMBREL_USEROBJECTS_HIGHLIGHT_GROUPS_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "userobjects/profile.h"

namespace magma {
struct MpvIds;
}

namespace kanagom {

struct shortIds;

class AHighlightsProfile : public profile {
 public:
  explicit AHighlightsProfile(tube* engine);
  ~AHighlightsProfile() override;

  std::string profileName() const override;
  bool reservedQuery(const attribute& question, attribute& answer) override;
  // Runs the action at `action`; false for an index outside the actions.
  bool applyAction(usrObject& object, std::int32_t action, usrObject* other) override;
  // A profile whose state belongs to the whole object marks it hidden.
  bool attach(usrObject& object) override;
  // Hides the object and releases every highlight category it holds.
  bool detach(usrObject& object) override;
  bool isActionAvailable(usrObject& object, std::int32_t action) override;

  // Number of 16-bit values per record; at least 7.
  virtual std::int32_t recordWidth() const = 0;
  // True when each record has its own visibility and colour, false when
  // they belong to the whole object.
  virtual bool perRecordState() const = 0;
  virtual bool isVisible(usrObject& object, std::uint32_t record) = 0;
  virtual void setVisible(usrObject& object, std::uint32_t record, bool visible) = 0;
  virtual std::uint32_t color(usrObject& object, std::uint32_t record) = 0;
  virtual void setColor(usrObject& object, std::uint32_t record, std::uint32_t colour) = 0;
  // Appends one record of `element` under entry `entry` to `data`.
  virtual void appendRecord(std::uint32_t entry, const magma::MpvIds& element, std::uint32_t colour,
                            std::vector<std::uint16_t>& data) = 0;

  // Puts a new highlight object into the tube, opens its group (the
  // current one from now on) and blocks redrawing until the commit. Answers
  // the object's "_id", the group id; 0 without tube, "EffectorMeat" or
  // "whole".
  std::uint32_t openGroup(const std::u16string& groupName, const std::u16string& highlightName,
                          const std::u16string& colourText, bool centre, bool zoomOut, bool zoomIn, bool expandable);
  // Adds one entry of `elements`, all records under the group's next entry
  // number; the entry's name is not kept. Group 0 is the current group.
  // False, changing nothing, for an empty list or a group that is not open.
  bool addHighlightEntry(const std::u16string& name, const std::vector<magma::MpvIds>& elements,
                         std::uint32_t group);
  // As addHighlightEntry with road edges: each (map id, parcel, edge)
  // becomes the element {1, map id, parcel, edge}.
  bool addHighlightIds(const std::u16string& name, const std::vector<shortIds>& edges, std::uint32_t group);
  // Stores the group's records on its object, shows them, colours each
  // highlight category and lets the map move and zoom to it; a group
  // without records deletes its object. Either way the group ends and the
  // redraw block of openGroup is released. A group that is not open is
  // refused: nothing changes.
  virtual void commitGroup(std::uint32_t group);
  // Deletes every highlight object of this profile with a record whose map
  // id is neither in `maps` nor the "user" data set's.
  virtual void purgeForMaps(const std::set<std::uint16_t>& maps);

 protected:
  // The highlight category of the object's records of this element
  // category and colour: the one it already uses (one more user), else a
  // new one from "unused_id". 0 when none can be had.
  std::uint16_t categoryFor(std::uint32_t objectId, std::uint16_t elementCategory, std::uint32_t colour);
  // `users` users less (each record is one) of the object's highlight
  // category `category`; the last one removes the category from the map.
  // Category 0 and categories the object does not use are ignored.
  void removeCategory(std::uint32_t objectId, std::uint16_t category, std::uint32_t users = 1);
  // "block_redraw" of "EffectorMeat"; nothing without it.
  void blockRedraw(bool on);
  // "unused_id" of "EffectorMeat" (low 16 bits); 0 without it or when the
  // call fails.
  std::uint16_t newHighlightCategory();

 private:
  using action = bool (AHighlightsProfile::*)(usrObject&, usrObject*);
  using availability = bool (AHighlightsProfile::*)(usrObject&);
  struct categoryUse {
    std::uint16_t category;
    std::uint32_t users;
  };
  // (element category, colour) -> highlight category.
  using categoryMap = std::map<std::pair<std::uint16_t, std::uint32_t>, categoryUse>;
  // A group opened and not yet committed.
  struct group {
    // Fill colour as "RRGGBB".
    std::u16string colourText;
    std::vector<std::uint16_t> data;
    // The next entry's number.
    std::uint32_t entryCount = 0;
    // The focus flags of the commit's "show_highlight_partial".
    bool centre = false;
    bool zoomOut = false;
    bool zoomIn = false;
  };
  class redrawBlock;
  class records;
  struct selection;

  // The actions, in the order of the action table.
  bool setData(usrObject& object, usrObject* other);
  bool setHighlightEntities(usrObject& object, usrObject* other);
  bool resetHighlightEntities(usrObject& object, usrObject* other);
  bool recolor(usrObject& object, usrObject* other);
  bool removeEntities(usrObject& object, usrObject* other);
  bool showPartial(usrObject& object, usrObject* other);
  // Shows (or hides) the records that `chosen` selects and that are not
  // shown (shown) yet, in batches; a new record shown gets its highlight
  // category.
  bool sendSelected(usrObject& object, const selection& chosen, bool show);
  bool always(usrObject& object);
  bool hasMeat(usrObject& object);

  // The operation `name` of "EffectorMeat" run with `args`; false without
  // the effector.
  bool meat(const char* name, const argList& args);
  // The operation `name` (category, element ids).
  bool sendElements(const char* name, std::uint16_t category, const std::vector<magma::MpvIds>& elements);
  // "set_model_param" (category, 65535, name, "%06X" of the colour).
  void setColourParam(std::uint16_t category, const char* name, std::uint32_t colour);

  std::map<std::uint32_t, categoryMap> objectCategories_;
  std::vector<availability> availabilityRows_;
  std::vector<action> actionRows_;
  std::uint32_t currentGroup_;
  std::map<std::uint32_t, group> groups_;
};

}  // namespace kanagom

#endif  // AMBREL_USEROBJECTS_HIGHLIGHT_GROUPS_H_
