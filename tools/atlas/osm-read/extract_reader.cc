/*
 * Passes the file's objects through a handler that fills the Extract while running a checksum over
 * what it reads. For each object, the tags are gathered into one scratch list with repeated keys
 * merged, checked for length, fed to the CRC, and then numbered through the Extract's string and
 * tag set tables. The CRC takes tags that are not kept too, so it follows the input rather than
 * the output. Its value depends on the order of the calls, within an object as well as between
 * objects.
 */
#include "extract_reader.h"

#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include "crc_stream.h"
#include "input_fault.h"

namespace osmread {
namespace {

using Tag = std::pair<std::string_view, std::string_view>;

// The longest key or value of a tag, in characters, that OpenStreetMap
// stores: longer texts come from no real map.
constexpr std::size_t kTagLength = 255;

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 continue a character: "é" is
// the two bytes c3 a9 and counts as 1.
std::size_t characters(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The cast keeps a byte such as 0xc3 from being sign-extended to ffffffc3, which would be cut to
// "ff". In hex, a tab or newline in the text cannot split the fault's line.
std::string hex(std::string_view bytes) {
  std::string out;
  char pair[3];
  for (char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
    out += pair;
  }
  return out;
}

// Pairs by key, each key once at the place it first appeared with the
// value it was last given: an element's tags as the compiler reads them.
// Short lists are searched; long ones (a hostile file's thousands of tags)
// through a map, so that no list takes quadratic time.
template <typename Key>
class UniquePairs {
 public:
  void clear() {
    pairs_.clear();
    places_.clear();
  }

  // Putting a=1, b=2, a=3 leaves a=3, b=2. Values are held as views, and so are keys when Key is a
  // string_view, so their text must outlive the list.
  void put(std::string_view key, std::string_view value) {
    if (pairs_.size() < kSearched) {
      for (auto& held : pairs_) {
        if (held.first == key) {
          held.second = value;
          return;
        }
      }
    } else {
      // Reached once 32 pairs are held: the map is built from them on the first such call and kept
      // in step by the emplace below.
      if (places_.empty()) {
        for (std::size_t i = 0; i < pairs_.size(); ++i) places_.emplace(std::string(pairs_[i].first), i);
      }
      // A new key is given the index that the emplace_back at the end is about to fill.
      auto [found, added] = places_.emplace(std::string(key), pairs_.size());
      if (!added) {
        pairs_[found->second].second = value;
        return;
      }
    }
    pairs_.emplace_back(Key(key), value);
  }

  const std::vector<std::pair<Key, std::string_view>>& pairs() const { return pairs_; }

 private:
  static constexpr std::size_t kSearched = 32;
  std::vector<std::pair<Key, std::string_view>> pairs_;
  std::unordered_map<std::string, std::size_t> places_;
};

class Reader : public osmium::handler::Handler {
 public:
  Reader(const std::vector<std::string>& keptKeys, Extract& extract)
      : keptKeys_(keptKeys.begin(), keptKeys.end()), x_(extract) {}

  // Ids, xs and ys grow together, so one index serves all three. A repeated id is simply appended
  // again; sortNodes later keeps the last.
  void node(const osmium::Node& node) {
    const osmium::Location location = node.location();
    if (!location.valid()) {
      throw InputFault("location\t" + std::to_string(node.id()) + "\t" + std::to_string(location.x()) + "\t" +
                       std::to_string(location.y()));
    }
    // 123456789 units (12.3456789 degrees) become 44444444 ms. The CRC takes these rounded values,
    // not the file's units.
    std::int32_t x = msOfArc(location.x()), y = msOfArc(location.y());
    x_.nodeIds.push_back(node.id());
    x_.xs.push_back(x);
    x_.ys.push_back(y);
    crc_.number(node.id());
    crc_.number(x);
    crc_.number(y);
    if (node.tags().empty()) return;
    takeTags(node.tags(), "node", node.id());
    std::int32_t set = keptSet();
    // A node whose tags are all dropped is not listed, though its tags have entered the CRC.
    if (set != TagSets::kNone) {
      x_.taggedNodeIds.push_back(node.id());
      x_.taggedNodeSets.push_back(set);
    }
  }

  // The reference into x_.ways holds for the whole call because nothing else is added to that
  // vector meanwhile. When an id repeats, the earlier references stay in wayRefs, unused, until
  // fitWays packs the array.
  void way(const osmium::Way& way) {
    Element& element = place(x_.ways, wayPlaces_, way.id());
    element.first = static_cast<std::int64_t>(x_.wayRefs.size());
    crc_.number(way.id());
    for (const osmium::NodeRef& ref : way.nodes()) {
      x_.wayRefs.push_back(ref.ref());
      crc_.number(ref.ref());
    }
    element.count = static_cast<std::int64_t>(x_.wayRefs.size()) - element.first;
    takeTags(way.tags(), "way", way.id());
    element.tagSet = keptSet();
  }

  // Members are stored as they come, repeats included, but enter the CRC merged by type and id:
  // n12 as "stop" and then as "platform" gives two stored members and one CRC pair, n12 with
  // "platform".
  void relation(const osmium::Relation& relation) {
    Element& element = place(x_.relations, relationPlaces_, relation.id());
    element.first = static_cast<std::int64_t>(x_.members.size());
    roles_.clear();
    for (const osmium::RelationMember& member : relation.members()) {
      char type = osmium::item_type_to_char(member.type());
      x_.members.push_back(Member{type, member.ref(), x_.strings.number(member.role())});
      // The members as the tags of one text: "n12" -> role, each once.
      roles_.put(type + std::to_string(member.ref()), member.role());
    }
    element.count = static_cast<std::int64_t>(x_.members.size()) - element.first;
    gather(relation.tags());
    check("relation", relation.id());
    crc_.number(relation.id());
    for (const auto& [key, role] : roles_.pairs()) addText(key, role);
    for (const Tag& tag : tags_.pairs()) addText(tag.first, tag.second);
    // Every tag is numbered here, without asking keptKeys_.
    items_.clear();
    for (const Tag& tag : tags_.pairs()) {
      items_.push_back(x_.strings.number(tag.first));
      items_.push_back(x_.strings.number(tag.second));
    }
    element.tagSet = x_.tagSets.number(items_);
  }

  std::uint32_t crc() { return crc_.value(); }

 private:
  // The element of `id`: a new one at the end, or the one read before,
  // emptied.
  static Element& place(std::vector<Element>& elements, std::unordered_map<std::int64_t, std::size_t>& places,
                        std::int64_t id) {
    // For a new id, the stored index is the one push_back fills. A repeated id gets its earlier
    // slot, whose first, count and tagSet the callers overwrite.
    auto [found, added] = places.emplace(id, elements.size());
    if (added) elements.push_back(Element{id, TagSets::kNone, 0, 0});
    return elements[found->second];
  }

  void gather(const osmium::TagList& list) {
    tags_.clear();
    for (const osmium::Tag& tag : list) tags_.put(tag.key(), tag.value());
  }

  // Gathers the tags into tags_, checks them and adds them to the CRC.
  void takeTags(const osmium::TagList& list, const char* kind, std::int64_t id) {
    gather(list);
    check(kind, id);
    for (const Tag& tag : tags_.pairs()) addText(tag.first, tag.second);
  }

  // Exactly 255 characters pass and 256 throw. Only the merged tags are seen, so a value replaced
  // by a later one under the same key is not measured.
  void check(const char* kind, std::int64_t id) const {
    for (const Tag& tag : tags_.pairs()) {
      std::size_t key = characters(tag.first), value = characters(tag.second);
      if (key > kTagLength || value > kTagLength) {
        throw InputFault(std::string("tag\t") + kind + "\t" + std::to_string(id) + "\t" + hex(tag.first) + "\t" +
                         std::to_string(key) + "\t" + std::to_string(value));
      }
    }
  }

  void addText(std::string_view key, std::string_view value) {
    crc_.text(key);
    // The length is given because a bare "\0" would convert to an empty view. The separators keep
    // ("ab", "c") and ("a", "bc") from feeding the same bytes.
    crc_.text(std::string_view("\0", 1));
    crc_.text(value);
    crc_.text(std::string_view("\0", 1));
  }

  // The number of the kept tags of tags_.
  std::int32_t keptSet() {
    items_.clear();
    // Strings are numbered only after the key passes, so dropped tags add nothing to the string
    // table. The file's tag order is kept, so the same tags in another order make another set.
    for (const Tag& tag : tags_.pairs()) {
      if (keptKeys_.count(tag.first) == 0) continue;
      items_.push_back(x_.strings.number(tag.first));
      items_.push_back(x_.strings.number(tag.second));
    }
    return x_.tagSets.number(items_);
  }

  std::unordered_set<std::string_view> keptKeys_;  // views of the caller's strings
  Extract& x_;
  CrcStream crc_;
  // Ways and relations have separate id spaces in OpenStreetMap, so one map for both would mix
  // them up.
  std::unordered_map<std::int64_t, std::size_t> wayPlaces_, relationPlaces_;
  // Refilled for each tagged object; its views point into the object being handled and must not be
  // read after that call.
  UniquePairs<std::string_view> tags_;
  UniquePairs<std::string> roles_;  // the members as tags: "n12" -> role
  std::vector<std::int32_t> items_;
};

}  // namespace

void readExtract(const std::string& path, const std::string& format, const std::vector<std::string>& keptKeys,
                 Extract& extract) {
  osmium::io::Reader file(osmium::io::File(path, format), osmium::osm_entity_bits::node |
                                                           osmium::osm_entity_bits::way |
                                                           osmium::osm_entity_bits::relation);
  const osmium::Box box = file.header().box();
  // Without a valid box, hasBounds stays false and the bounds stay zero.
  if (box.valid()) {
    extract.hasBounds = true;
    extract.bounds[0] = msOfArc(box.bottom_left().x());
    extract.bounds[1] = msOfArc(box.bottom_left().y());
    extract.bounds[2] = msOfArc(box.top_right().x());
    extract.bounds[3] = msOfArc(box.top_right().y());
  }
  Reader reader(keptKeys, extract);
  osmium::apply(file, reader);
  // Closing explicitly lets a late read error be thrown here; the library's destructor would
  // swallow it.
  file.close();
  extract.crc = reader.crc();
}

}  // namespace osmread
