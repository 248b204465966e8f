// A hash index over one or more integral columns of a relation: for constant
// values of every key column, the rows whose key falls into the same bucket
// (candidates that the read cursor checks). The file layout is in
// index_thn_format.h.
#ifndef AMBREL_STORAGE_INDEX_THN_TTR_H_
#define AMBREL_STORAGE_INDEX_THN_TTR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/filedriver/file_random.h"
#include "query_core/storage_engine.h"
#include "storage/index_thn_format.h"

namespace tie {
class constNode;
}  // namespace tie

namespace tie_engine {

class indexThnTtr : public indexTtr {
 public:
  // Opens an existing index file and reads its header and key items; nothing
  // else is cached. A non-zero `instance` must equal the file's
  // magic_instance. Throws tieError (the file layer's error when the file
  // cannot be opened).
  indexThnTtr(const std::string& name, const std::u16string& path, std::uint32_t instance);

  // Builds the index file at `path` over the key columns `attributeNames`
  // (in key order) of `source`, which holds `recordCount` rows and carries
  // `magicInstance`, reading it twice through a read cursor named "reader".
  // Options are substrings of `options`: "hash_coef=<number>" (buckets per
  // row, default 1), "compact=ENTITY+MODEL" or "compact=UNILABEL+TYPE"
  // (64-bit packed entries, ".thd"), "size" (32-bit entries) or "size=small"
  // (16-bit entries); without them 16-bit entries serve fewer than 0x7FFF
  // rows. The file is written beside as "<path>.tmp" and renamed over `path`
  // when complete; a failed build removes it and leaves `path` as it was.
  // Afterwards the object is the opened index, its file closed. Throws
  // tieError.
  indexThnTtr(const std::vector<std::string>& attributeNames, const std::string& name, const std::u16string& path,
              relation& source, std::uint32_t recordCount, std::uint32_t magicInstance,
              const std::string& options);
  ~indexThnTtr() override;

  const std::string& name() const override { return name_; }
  // The rows of the bucket of the key that the conjuncts fix (the first
  // fixing conjunct per key column), as a posThnTtr (32-bit entries) or a
  // PositionNumShort (16-bit entries); null when some key column is not
  // fixed, and for the compact kind.
  std::unique_ptr<positionTtr> lookup(const PredicateList& conjuncts, const AttrInfoList& attributes) override;
  // lookup's answer, loaded into `earlier` when there is one; with
  // `sameNodes`, the key is read from the constants that fixed it for
  // `earlier`, without looking through the conjuncts again.
  std::unique_ptr<positionTtr> relookup(std::unique_ptr<positionTtr> earlier, const PredicateList& conjuncts,
                                        const AttrInfoList& attributes, bool sameNodes) override;
  // The bucket entry of `earlier`'s key constants, from the index's open
  // file.
  void prefetch(const positionTtr& earlier) const override;
  // True when the conjuncts fix every key column; the fixing conjuncts are
  // then taken out of the list (not deleted). False leaves the list as it was.
  bool covers(PredicateList& conjuncts, const AttrInfoList& attributes) override;
  std::uint32_t keyCount() const override { return static_cast<std::uint32_t>(keyItems_.size()); }
  // Counts users of the file: the first keeps it open, the last release
  // closes it; a release without users does nothing.
  void setPersistent(bool open) override;
  // "THN specific info for name=..." with the header's values.
  std::string infoText() const override;

  const thn::Header& header() const { return header_; }
  const std::vector<thn::KeyItem>& keyItems() const { return keyItems_; }
  const std::u16string& path() const { return path_; }
  // The index's own file while a user keeps it open, else null.
  filedriver::FileRandom* openFile() { return useCount_ > 0 ? &file_ : nullptr; }
  const filedriver::FileRandom* openFile() const { return useCount_ > 0 ? &file_ : nullptr; }

 private:
  // The conjunct's constant when it is an integer equality between the
  // column and a constant, in either order; else null.
  static tie::node* constantFixing(tie::node* conjunct, const std::string& column);
  // The constant of the first conjunct fixing each key column, or false.
  bool fixingConstants(const PredicateList& conjuncts, const AttrInfoList& attributes,
                       std::vector<const tie::constNode*>& constants) const;
  // relookup for lists of class `List`.
  template <class List>
  std::unique_ptr<positionTtr> answer(std::unique_ptr<positionTtr> earlier, const PredicateList& conjuncts,
                                      const AttrInfoList& attributes, bool sameNodes);

  class itemType;
  template <class Entry>
  class properItem;
  struct Build;

  void build(const std::vector<std::string>& attributeNames, relation& source, std::uint32_t recordCount,
             std::uint32_t magicInstance, const std::string& options, const std::u16string& target);

  std::string name_;
  std::u16string path_;
  filedriver::FileRandom file_;
  std::uint32_t useCount_ = 0;
  thn::Header header_;
  std::vector<thn::KeyItem> keyItems_;
  // The constants found for the last lookup, kept for their storage.
  std::vector<const tie::constNode*> keyConstants_;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_INDEX_THN_TTR_H_
