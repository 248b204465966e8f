// tie_engine::IndexFlexible, the string index: a ".thf" file (thf_format.h)
// holding a character tree over the folded texts of one text column. It
// serves begins-with and equality (search type begin), contains (middle) and
// word-begins (words) conjuncts on that column by folding the conjunct's
// constant into a key, walking the tree to the entry that answers the key and
// returning the entry's rows as a position list (position_flexible.h). The
// rows are candidates: the cursor re-checks every one against its predicates.
// An equality with a constant whose whole text folds into the key is answered
// from the file's exact-key section where it has one (thf_exact_keys.h): only
// the rows whose folded text is the key, without the tree's walk.
//
// The file is opened for each search unless the index is held persistent.
// The root node is read once per object into a table indexed by byte.
#ifndef AMBREL_STORAGE_INDEX_FLEXIBLE_H_
#define AMBREL_STORAGE_INDEX_FLEXIBLE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query_core/storage_engine.h"
#include "storage/thf_exact_keys.h"
#include "storage/thf_format.h"

namespace filedriver {
class FileRandom;
}

namespace tie {
class Collate;
class atom;
class constNode;
}

namespace tie_engine {

class PositionFlexible;
class relationTtr2;

class IndexFlexible : public indexTtr {
 public:
  // A pass over the folded texts of the indexed column, row by row.
  class TableAccess {
   public:
    virtual ~TableAccess() = default;
    // Starts a pass at `startRow`.
    virtual void initTablePass(RowNumber startRow) = 0;
    // True while the pass stands on a row.
    virtual bool hasRow() = 0;
    virtual void next() = 0;
    // The current row's folded text.
    virtual std::string currentText() = 0;
    virtual void endPass() = 0;
  };
  class TableAccessFile;
  class TableAccessMemory;

  // Opens an existing file and checks its header; `instance` is the owning
  // relation's magic_instance and `recordCount` its number of records, which
  // bounds the rows the root may claim (and so what a search allocates: an
  // index is never opened without the count of its relation). Throws
  // tie::tieError for a short header, a wrong magic, a foreign instance or a
  // root claiming more rows, and the file layer's error when the file cannot
  // be opened.
  IndexFlexible(std::string name, std::u16string path, std::uint32_t instance, std::uint64_t recordCount);
  // Builds the file for the column `column` of `relation` (a narrow or wide
  // string column) as `options` say (parseOptions), then stands ready for
  // searching as if the file had been opened. The file is written beside its
  // final path and renamed over it when complete; a failed build leaves any
  // earlier file as it was.
  IndexFlexible(const std::string& column, std::string name, std::u16string path, relationTtr2& relation,
                const std::string& options);
  // Builds the file for the texts that `table` yields, rows 0 to
  // preliminary.root.b, under the options of `preliminary` (a header from
  // parseOptions with the relation's instance, column and row count filled in).
  IndexFlexible(std::string name, std::u16string path, const ThfHeader& preliminary, TableAccess& table);
  ~IndexFlexible() override;

  const std::string& name() const override { return name_; }
  // A list for the first conjunct served, or null when none is.
  std::unique_ptr<positionTtr> lookup(const PredicateList& conjuncts, const AttrInfoList& attributes) override;
  // lookup's answer in `earlier`, refilled for the kept conjunct's new value
  // when the nodes are the same (see indexTtr::relookup).
  std::unique_ptr<positionTtr> relookup(std::unique_ptr<positionTtr> earlier, const PredicateList& conjuncts,
                                        const AttrInfoList& attributes, bool sameNodes) override;
  // Takes the first conjunct served out of the list: true when there was one.
  bool covers(PredicateList& conjuncts, const AttrInfoList& attributes) override;
  std::uint32_t keyCount() const override { return 1; }
  // Counted: the first request opens the file, the last release closes it.
  void setPersistent(bool open) override;
  std::string infoText() const override;

  // A header with the fields that the option text decides: parts split at ","
  // (empty parts dropped); first "sorted=yes" (ranges for a begin index);
  // second a six-character label and the split threshold (default 16); third
  // "op=words" (a words index). Throws tie::tieError for a second part shorter
  // than six characters.
  static ThfHeader parseOptions(const std::string& options);

  const ThfHeader& header() const { return header_; }
  const std::u16string& path() const { return path_; }
  // The file's exact-key section, read at opening (none for a file without).
  const ThfExactKeys& exactKeys() const { return exactKeys_; }

  // The file a search reads, for the life of the object: the persistent one
  // when it is open, else a file of the object's own, opened here (throwing
  // the file driver's error) and closed when the object goes.
  class FileUse {
   public:
    explicit FileUse(IndexFlexible& index);
    ~FileUse();
    FileUse(const FileUse&) = delete;
    FileUse& operator=(const FileUse&) = delete;
    filedriver::FileRandom& file() { return *file_; }

   private:
    std::unique_ptr<filedriver::FileRandom> own_;  // empty while the persistent file serves
    filedriver::FileRandom* file_;
  };
  // The child entry under the child reference of `parent` for `byte`, or none.
  std::optional<ThfEntry> lookupChild(filedriver::FileRandom& file, const ThfEntry& parent, std::uint8_t byte);
  // Walks down from `current`, at key byte `level`, as lookupChild would,
  // reading the nodes in place from the file's mapping while they lie in it
  // whole and sure (see FileDriver::mappedBytes), and leaves `current` and
  // `level` where that walk stopped: at the key's end, a leaf, or a node to
  // be read through lookupChild. False when a key byte has no entry. A page
  // that faults leaves both as they were, for lookupChild to read them all.
  bool descendInPlace(filedriver::FileRandom& file, std::string_view key, ThfEntry& current, std::size_t& level);

 private:
  class Builder;

  IndexFlexible(std::string name, std::u16string path);
  // The name of the attribute at _col_index; throws when there is none.
  const std::string& indexedColumn(const AttrInfoList& attributes) const;
  // The search key of a constant's value (empty for a value that is not
  // text), into `key`'s storage. True when the whole text folded into it:
  // the key stops before a character beyond the folding table.
  bool keyOf(const tie::atom& value, std::string& key) const;
  // A list of the kind the chain type decides, standing on no row; null for
  // an unknown chain type.
  std::unique_ptr<PositionFlexible> makeList();
  bool matchesPredicates(PredicateList& conjuncts, const std::string& column);
  // The position of the first conjunct served, or conjuncts.size().
  std::size_t firstServed(const PredicateList& conjuncts, const std::string& column) const;
  bool rejectsPredicate(const tie::node& conjunct) const;
  std::uint32_t readNode(filedriver::FileRandom& file, const ThfEntry& parent);
  std::optional<ThfEntry> lookupRoot(filedriver::FileRandom& file, std::uint8_t byte);
  // One step of descendInPlace: the child of `parent` for `byte` from the
  // mapping of `size` bytes; kUnsure when the node must be read through the
  // file. Allocates and throws nothing.
  enum class InPlace { kFound, kAbsent, kUnsure };
  InPlace childInPlace(const unsigned char* mapping, std::uint64_t size, const ThfEntry& parent, std::uint8_t byte,
                       ThfEntry& child) const;

  std::string name_;
  std::u16string path_;
  ThfHeader header_;
  std::unique_ptr<filedriver::FileRandom> persistentFile_;
  std::uint32_t persistentCount_ = 0;
  std::vector<std::uint8_t> nodeBuffer_;
  std::array<ThfEntry, 256> rootTable_{};
  bool rootLoaded_ = false;
  std::unique_ptr<tie::Collate> collate_;
  ThfExactKeys exactKeys_;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_INDEX_FLEXIBLE_H_
