// tie_engine::relationTtr2: one table stored in one relation file
// (storage/relation_format.h). The relation reads its header and column
// headers once and keeps them in memory; it owns its indexes and the cursor
// descriptors it made, and keeps its file open while asked to
// (setPersistent).
//
// A relation is either opened from an existing file (state 2, read only) or
// created (state 1, insert only). A created relation writes its file beside
// the target as a temporary file; the bulk insert's lastRecord renames it over
// the target (finishCreation), so an existing file stays untouched until the
// new one is complete. A created relation destroyed before that removes its
// temporary file; a completed one keeps the file it wrote open for reading:
// its header in memory describes that file, so it reads that file, whatever
// the path names later.
#ifndef AMBREL_STORAGE_RELATION_TTR2_H_
#define AMBREL_STORAGE_RELATION_TTR2_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/filedriver/file_random.h"
#include "query_core/attr_info.h"
#include "query_core/storage_engine.h"
#include "storage/helpers_ttr.h"
#include "storage/relation_format.h"

namespace platform {
class AtomicReplacement;
}

namespace tie_engine {

class curInfoTtr;
class driverTtr;

class relationTtr2 : public relation {
 public:
  enum class State { kCreated = 1, kFilled = 2 };

  // Opens the relation file at `path` and reads its headers; the file is
  // closed again until setPersistent. Every implicit row-number column gets
  // an IndexUniq named "_implicit_" and the column name. Throws tie::tieError for a file that is
  // not a relation file or cannot be read whole, and the file layer's error
  // when it cannot be opened.
  relationTtr2(driverTtr& driver, std::string name, std::u16string path);

  // Creates a new relation file for the attributes (every one not-null) with
  // no records; `userName` may be null. Nothing is written when a check fails.
  static std::unique_ptr<relationTtr2> createNew(driverTtr& driver, const AttrInfoList& attributes, std::string name,
                                                 std::u16string path, const std::u16string* userName);

  // Deletes the descriptors still held, then the indexes; closes the file.
  ~relationTtr2() override;

  tie_engine::driver* driver() const override;
  const std::string& name() const override { return name_; }
  std::u16string userName() const override { return header_.userName; }
  const AttrInfoList& attributes() const override { return attributes_; }
  const tie::attrInfo* attribute(const std::string& attributeName) const override;

  // A read cursor over `outputs` for a read descriptor of this relation, a
  // bulk insert cursor over `inputs` for an insert descriptor, and null for
  // any other kind.
  std::unique_ptr<cursor> createCursor(curInfo& info, const AtomList& outputs, const AtomList& inputs) override;
  // Deletes the cursor, then drops every transient index that accepts the
  // cursor's owner tag.
  void releaseCursor(std::unique_ptr<cursor> finished) override;
  // A read cursor restarts while it reads through a file the relation keeps
  // open, the persistent one or the one it wrote (a new one would open the
  // file afresh otherwise), and no transient index accepts its owner (such
  // an index goes with the owner's cursor).
  bool restartsCursor(const cursor& reader) const override;
  // One descriptor for the state: insert descriptors while created, read
  // descriptors once filled. Refuses updates, deletes, and read with insert.
  std::vector<curInfo*>& createCursorInfo(std::vector<curInfo*>& list, const std::string& relationName,
                                          const AccessFlags& access, const PredicateList& predicates,
                                          const AttrNameList& projection, const AttrNameList& assignments) override;
  void releaseCursorInfo(curInfo* info) override;

  // The index file lies beside the relation file: its name without the
  // extension, "_" and each key, then ".thf" (one string key), ".thd" (options
  // holding "compact") or ".thn". A relation that reads the file it wrote
  // keeps the new index's file open too (one persistent use for its life).
  void createIndex(const std::string& indexName, const std::vector<std::string>& keys,
                   const std::string& options) override;
  void dropIndex(const std::string& indexName) override;
  bool hasIndex(const std::string& indexName) const override { return indexes_.count(indexName) != 0; }
  // Counted: the first request opens the file, the last release closes it;
  // each request or release that changes the count is passed to the indexes.
  void setPersistent(bool open) override;
  std::string infoText() const override;
  std::uint32_t recordCount() const { return header_.recordCount; }

  // The 0-based column of the first attribute of that name; throws when none.
  std::size_t attrIdx(const std::string& attributeName) const;
  // Builds the column headers for the attributes (layout rule: see the .cc),
  // sets up the variable-area manager and answers the record size.
  std::uint32_t createColHeaders(const AttrInfoList& attributes);
  // Opens an existing ".thn" or ".thf" index file and registers it.
  void loadIndex(const std::string& indexName, const std::u16string& indexPath);
  // Registers an index built elsewhere; the relation owns it from now on.
  void takeIndex(const std::string& indexName, std::unique_ptr<indexTtr> index);

  // What the cursors read and update.
  const std::u16string& path() const { return path_; }
  State state() const { return state_; }
  const RelationHeader& header() const { return header_; }
  const std::vector<ColumnHeader>& columns() const { return columns_; }
  colTTRCommonVar& codedValues() { return codedValues_; }
  std::uint32_t maxVarItemSize() const { return maxVarItemSize_; }
  // True when the file is longer than its header and records account for:
  // past the records, or past the variable area, whose end is the byte after
  // the last record's codes (the bulk insert writes the codes of each record
  // after the previous one's and nothing after the last). False too when the
  // end cannot be told: plain variable strings, whose characters may lie
  // anywhere in the area, or a file that cannot be read. Call between reads.
  bool hasBytesPastItsEnd();
  // The file object stays alive with the relation; it is open only while the
  // persistent count is above 0.
  filedriver::FileRandom& persistentFile() { return persistentFile_; }
  // The file cursors read through: the persistent one while open, else the
  // one this relation wrote; null when neither is open (a cursor then opens
  // the file at the path).
  filedriver::FileRandom* keptFile();
  const std::map<std::string, std::unique_ptr<indexTtr>>& indexes() const { return indexes_; }
  // Grows with every index registered or dropped, so that a cursor can tell
  // whether the indexes it chose among are still the relation's.
  std::uint64_t indexChanges() const { return indexChanges_; }
  driverTtr& fileDriver() const { return *driver_; }
  std::uint32_t persistentCount() const { return persistentCount_; }

  // The bulk insert's side. The file the insert writes (the temporary file
  // while created).
  std::u16string insertPath() const;
  // One record more; max_varitem_size grows to at least `variableBytes`.
  void noteAppended(std::uint32_t variableBytes);
  void setVariableOffset(std::uint32_t offset) { header_.variableOffset = offset; }
  // Renames the completed file over the target, keeping it open for reading,
  // and moves to state 2.
  void finishCreation();

 private:
  relationTtr2(driverTtr& driver, std::string name, std::u16string path, const AttrInfoList& attributes);

  void readHeaders(filedriver::FileRandom& file);
  void checkLayout(std::uint32_t fileSize) const;
  void buildAttributes();
  void setUpCodedValues();
  void writeNewFile();

  driverTtr* driver_;
  std::string name_;
  AttrInfoList attributes_;
  std::vector<std::unique_ptr<curInfoTtr>> infos_;
  std::u16string path_;
  State state_ = State::kFilled;
  std::map<std::string, std::unique_ptr<indexTtr>> indexes_;
  std::uint64_t indexChanges_ = 0;
  // Whether indexes_ holds a transient index, as it stood when indexChanges_
  // was `transientCheckedAt_` (kNoIndexCheck: never looked): restartsCursor
  // asks on every execution of a kept read, and indexes change seldom.
  static constexpr std::uint64_t kNoIndexCheck = ~std::uint64_t{0};
  mutable std::uint64_t transientCheckedAt_ = kNoIndexCheck;
  mutable bool anyTransient_ = false;
  filedriver::FileRandom persistentFile_;
  std::uint32_t persistentCount_ = 0;
  // The file this relation created, from its completion on.
  filedriver::FileRandom writtenFile_;
  RelationHeader header_;
  std::vector<ColumnHeader> columns_;
  colTTRCommonVar codedValues_;
  std::uint32_t maxVarItemSize_ = 0;
  std::unique_ptr<platform::AtomicReplacement> pendingFile_;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_RELATION_TTR2_H_
