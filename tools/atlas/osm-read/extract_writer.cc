/*
 * Lays an Extract out as a header of counts followed by bare arrays in a fixed order. Nothing in
 * the stream marks where an array begins, so the header, the order of the writes and the element
 * widths must change together with the loader. Integers are written as they lie in memory. The
 * ways must already have been packed by fitWays, since their references are written whole. Write
 * errors are remembered and reported once, at the end.
 */
#include "extract_writer.h"

#include <cstdint>
#include <vector>

namespace osmread {
namespace {

class Output {
 public:
  explicit Output(std::FILE* out) : out_(out) {}

  template <typename T>
  void values(const std::vector<T>& values) {
    if (!values.empty()) put(values.data(), values.size() * sizeof(T));
  }

  // The values `field` takes from each of `items`, as T.
  template <typename T, typename Item, typename Field>
  void each(const std::vector<Item>& items, Field field) {
    // Copying one field into its own array keeps the structs' padding and other fields out of the
    // stream.
    std::vector<T> out;
    out.reserve(items.size());
    for (const Item& item : items) out.push_back(static_cast<T>(field(item)));
    values(out);
  }

  void put(const void* data, std::size_t size) {
    // With an item size of 1, fwrite returns the bytes written, so a short write shows. The
    // failure sticks, and later calls need no check of their own.
    if (size != 0 && std::fwrite(data, 1, size, out_) != size) failed_ = true;
  }

  // Buffered bytes may fail only when flushed, so success is not known before this.
  bool ok() const { return !failed_ && std::fflush(out_) == 0; }

 private:
  std::FILE* out_;
  bool failed_ = false;
};

// Offsets of the elements' numbers laid end to end: one more than the
// elements.
std::vector<std::int64_t> offsets(const std::vector<Element>& elements) {
  // Counts 3, 0, 2 give 0, 3, 3, 5. The elements' own `first` is not used, as it may point past
  // numbers that are not written.
  std::vector<std::int64_t> out{0};
  for (const Element& element : elements) out.push_back(out.back() + element.count);
  return out;
}

}  // namespace

bool writeExtract(const Extract& x, std::FILE* out) {
  std::int64_t stringBytes = 0;
  for (const std::string& text : x.strings.texts()) stringBytes += static_cast<std::int64_t>(text.size());
  // Summed from the relations, because x.members may also hold the members of replaced readings.
  std::int64_t members = 0;
  for (const Element& relation : x.relations) members += relation.count;
  // The sets are one fewer than their offsets, which begin with a 0 before any set is added.
  std::vector<std::int64_t> header = {kFormat, x.crc, x.hasBounds, x.bounds[0], x.bounds[1], x.bounds[2],
                                      x.bounds[3], static_cast<std::int64_t>(x.nodeIds.size()),
                                      static_cast<std::int64_t>(x.strings.texts().size()), stringBytes,
                                      static_cast<std::int64_t>(x.tagSets.offsets().size() - 1),
                                      static_cast<std::int64_t>(x.tagSets.items().size()),
                                      static_cast<std::int64_t>(x.taggedNodeIds.size()),
                                      static_cast<std::int64_t>(x.ways.size()),
                                      static_cast<std::int64_t>(x.wayRefs.size()),
                                      static_cast<std::int64_t>(x.relations.size()), members,
                                      static_cast<std::int64_t>(x.cutWays.size()),
                                      static_cast<std::int64_t>(x.notes.size())};
  Output o(out);
  o.values(header);
  o.values(x.nodeIds);
  o.values(x.xs);
  o.values(x.ys);
  std::vector<std::int32_t> lengths;
  // Lengths are in bytes and the texts follow without separators: "yes" and "residential" give 3,
  // 11 and then 14 bytes.
  for (const std::string& text : x.strings.texts()) lengths.push_back(static_cast<std::int32_t>(text.size()));
  o.values(lengths);
  for (const std::string& text : x.strings.texts()) o.put(text.data(), text.size());
  o.values(x.tagSets.offsets());
  o.values(x.tagSets.items());
  o.values(x.taggedNodeIds);
  o.values(x.taggedNodeSets);
  o.each<std::int64_t>(x.ways, [](const Element& e) { return e.id; });
  o.each<std::int32_t>(x.ways, [](const Element& e) { return e.tagSet; });
  o.values(offsets(x.ways));
  o.values(x.wayRefs);
  o.each<std::int64_t>(x.relations, [](const Element& e) { return e.id; });
  o.each<std::int32_t>(x.relations, [](const Element& e) { return e.tagSet; });
  o.values(offsets(x.relations));
  // A relation read again left its first members unused: only those of
  // the elements as they stand are written.
  std::vector<Member> kept;
  for (const Element& relation : x.relations) {
    // A relation read first with 3 members and again with 2 has first 3 and count 2, so only the
    // last two are copied. Going in the relations' order makes the result match the offsets
    // written above.
    kept.insert(kept.end(), x.members.begin() + relation.first, x.members.begin() + relation.first + relation.count);
  }
  o.each<char>(kept, [](const Member& m) { return m.type; });
  o.each<std::int64_t>(kept, [](const Member& m) { return m.ref; });
  o.each<std::int32_t>(kept, [](const Member& m) { return m.role; });
  o.values(x.cutWays);
  o.put(x.notes.data(), x.notes.size());
  return o.ok();
}

}  // namespace osmread
