// The storage engine's interfaces. Everything outside the engine reaches
// stored data through these six abstract classes: a driver holds relations, a
// relation hands out cursor descriptors and cursors, a cursor scans or appends
// rows, an index narrows the rows of a relation into position lists.
//
// Ownership: a driver owns its relations; a relation owns its indexes and the
// descriptors it made (until releaseCursorInfo); the caller owns a cursor until
// it hands it back through releaseCursor; a descriptor must outlive the cursors
// made from it.
#ifndef AMBREL_QUERY_CORE_STORAGE_ENGINE_H_
#define AMBREL_QUERY_CORE_STORAGE_ENGINE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class attrName;

namespace tie {
class argNode;
class atom;
class attrInfo;
class base;
class node;
}  // namespace tie

namespace tie_engine {

class cursor;
class curInfo;
class driver;
class positionTtr;
class relation;

// A list of predicate trees standing for their conjunction. The trees belong to
// whoever made the list; descriptors and cursors keep deep copies.
using PredicateList = std::vector<tie::node*>;
// Projection and assignment lists: (attribute, relation) name pairs.
using AttrNameList = std::vector<attrName>;
// Output or input values of a cursor, owned by the caller, in the order of the
// descriptor's projection or assignment list.
using AtomList = std::vector<tie::atom*>;
using AttrInfoList = std::vector<tie::attrInfo>;

// A row number: the 0-based position of a record in its relation.
using RowNumber = std::uint32_t;
// No row; ends every position list.
inline constexpr RowNumber kNoRow = 0xFFFFFFFFu;

// Kind codes of cursor descriptors (curInfo::kind).
inline constexpr std::int32_t kCurInfoTtrRead = 945654;    // read over a relation file
inline constexpr std::int32_t kCurInfoTtrInsert = 945664;  // bulk insert into a relation file
inline constexpr std::int32_t kCurInfoMem1 = 234234;       // in-memory relation

// The query on whose behalf a cursor runs. The engine never looks through it;
// it only compares tags (indexTtr::acceptsCursor).
using OwnerTag = const void*;

// The access a descriptor is asked for: read, update, insert, delete.
struct AccessFlags {
  bool read = false;
  bool update = false;
  bool insert = false;
  bool remove = false;
};

// A kind of storage that holds relations. A base registers it under its
// kindName, attaches itself (setBase) and calls setup once; taking the driver
// out of the base calls closeAll. The driver's creator deletes it.
class driver {
 public:
  driver() = default;
  driver(const driver&) = delete;
  driver& operator=(const driver&) = delete;
  // Closes everything the driver holds.
  virtual ~driver();

  virtual const std::string& kindName() const = 0;
  // Finds the driver's relations (a file driver scans its folders).
  virtual void setup(tie::base& base) = 0;
  // Deletes every relation the driver holds.
  virtual void closeAll() = 0;
  // A new relation, owned by the driver. `userName` may be null.
  virtual relation* createRelation(const std::string& name, const AttrInfoList& attributes,
                                   const std::u16string* userName) = 0;
  // Deletes the relation object and forgets its name.
  virtual void dropRelation(const std::string& name) = 0;
  // The relation of that name, opened on first use, or null.
  virtual relation* getRelation(const std::string& name) = 0;

  // The base the driver is attached to (not owned), or null.
  tie::base* base() const { return base_; }
  void setBase(tie::base* base) { base_ = base; }

 private:
  tie::base* base_ = nullptr;
};

// A table of typed columns.
class relation {
 public:
  relation() = default;
  relation(const relation&) = delete;
  relation& operator=(const relation&) = delete;
  virtual ~relation();

  // The driver that holds the relation.
  virtual tie_engine::driver* driver() const = 0;
  virtual const std::string& name() const = 0;
  // The relation's user-visible name; empty unless a class keeps one.
  virtual std::u16string userName() const;
  // The attribute descriptions, in column order.
  virtual const AttrInfoList& attributes() const = 0;
  // The description of the attribute of that name, or null.
  virtual const tie::attrInfo* attribute(const std::string& attributeName) const = 0;

  // A new cursor for the descriptor, or null when the relation does not serve
  // the descriptor's kind. The caller owns it until releaseCursor.
  virtual std::unique_ptr<cursor> createCursor(curInfo& info, const AtomList& outputs,
                                               const AtomList& inputs) = 0;
  // Deletes a cursor made by createCursor (and whatever lived only for it).
  virtual void releaseCursor(std::unique_ptr<cursor> finished) = 0;
  // True when a read cursor this relation made may serve its owner's next
  // execution of the same plan (firstRecord again) in place of a new cursor:
  // a new one would read the same way, and nothing lives only for one
  // execution. The base answers false.
  virtual bool restartsCursor(const cursor& reader) const;

  // Appends the descriptors the relation offers for the request to `list` and
  // returns it. The relation keeps them until releaseCursorInfo.
  virtual std::vector<curInfo*>& createCursorInfo(std::vector<curInfo*>& list,
                                                  const std::string& relationName,
                                                  const AccessFlags& access,
                                                  const PredicateList& predicates,
                                                  const AttrNameList& projection,
                                                  const AttrNameList& assignments) = 0;
  // Deletes a descriptor this relation made.
  virtual void releaseCursorInfo(curInfo* info) = 0;

  // Builds an index over the key attributes and registers it under the name.
  virtual void createIndex(const std::string& indexName, const std::vector<std::string>& keys,
                           const std::string& options) = 0;
  // Deletes the registered index object; its files stay.
  virtual void dropIndex(const std::string& indexName) = 0;
  virtual bool hasIndex(const std::string& indexName) const = 0;
  // A counted request to keep the relation's files open (true), or the release
  // of one such request (false).
  virtual void setPersistent(bool open) = 0;
  virtual std::string infoText() const = 0;
};

// A cursor descriptor: what a cursor over one relation is to do. The planner
// chooses among a relation's descriptors by a cost computed from the planner
// words.
class curInfo {
 public:
  // Clears the access flags and the planner words; keeps the relation.
  explicit curInfo(tie_engine::relation* owner) : relation_(owner) {}
  curInfo(const curInfo&) = delete;
  curInfo& operator=(const curInfo&) = delete;
  virtual ~curInfo();

  virtual std::int32_t kind() const = 0;
  // Number of pairs in the assignment list.
  virtual std::size_t assignedCount() const = 0;
  // Number of pairs in the projection list.
  virtual std::size_t projectionCount() const = 0;
  // The relation name the descriptor was made for, as the query uses it.
  virtual const std::string& relationName() const = 0;
  // Offers a parameter value to every stored predicate; true when any took it.
  virtual bool assignArgument(const attrName& reference, const tie::atom& value) = 0;
  // For a caller that gives values to the same reference again and again:
  // appends the stored predicates' argument nodes that assignArgument gives
  // a value for `reference` and answers true when setting their values is
  // all that assignArgument does for it. The nodes stay while the
  // descriptor does. The base answers false, appending nothing.
  virtual bool argumentsTaking(const attrName& reference, std::vector<tie::argNode*>& found);

  // The relation that made the descriptor (not owned).
  tie_engine::relation* relation() const { return relation_; }

  AccessFlags access;
  // w0 .. w7, all 0 when the descriptor is made.
  std::array<std::int32_t, 8> plannerWords{};

  // The planner words by the planner's names (w2 is unused): the relation's
  // row count, the fixed cost of a cursor, the per-row costs of reading,
  // updating and deleting, the cost of an insert, and a cursor's memory.
  std::int32_t& rowCount() { return plannerWords[0]; }
  std::int32_t& fixedCost() { return plannerWords[1]; }
  std::int32_t& readCost() { return plannerWords[3]; }
  std::int32_t& updateCost() { return plannerWords[4]; }
  std::int32_t& deleteCost() { return plannerWords[5]; }
  std::int32_t& insertCost() { return plannerWords[6]; }
  std::int32_t& cursorSize() { return plannerWords[7]; }
  std::int32_t rowCount() const { return plannerWords[0]; }
  std::int32_t fixedCost() const { return plannerWords[1]; }
  std::int32_t readCost() const { return plannerWords[3]; }
  std::int32_t updateCost() const { return plannerWords[4]; }
  std::int32_t deleteCost() const { return plannerWords[5]; }
  std::int32_t insertCost() const { return plannerWords[6]; }
  std::int32_t cursorSize() const { return plannerWords[7]; }

 private:
  tie_engine::relation* relation_;
};

// An open scan of, or bulk append to, one relation. Operations a cursor kind
// does not support either throw or do nothing, as each class documents.
class cursor {
 public:
  cursor() = default;
  cursor(const cursor&) = delete;
  cursor& operator=(const cursor&) = delete;
  virtual ~cursor();

  // The descriptor's relation.
  virtual tie_engine::relation* relation() const = 0;
  // Copies the current row's projected columns into the output atoms.
  virtual void fetchColumns() = 0;
  virtual void setRecord() = 0;
  virtual void deleteRecord() = 0;
  // Appends one record made from the input atoms.
  virtual void appendRecord() = 0;
  // Positions on the first row satisfying the descriptor's and these predicates.
  virtual void firstRecord(const PredicateList& predicates) = 0;
  // True while the cursor stands on a row.
  virtual bool isValid() = 0;
  virtual void nextRecord() = 0;
  // Called on every cursor when a query ends; completes a bulk insert.
  virtual void lastRecord() = 0;
  // The current row (a bulk insert: the row the next record gets).
  virtual RowNumber recordNumber() const = 0;

  // Empty when made; the query engine stores its query here.
  OwnerTag ownerTag() const { return ownerTag_; }
  void setOwnerTag(OwnerTag tag) { ownerTag_ = tag; }

 private:
  OwnerTag ownerTag_ = nullptr;
};

// An index of a relation.
class indexTtr {
 public:
  indexTtr() = default;
  indexTtr(const indexTtr&) = delete;
  indexTtr& operator=(const indexTtr&) = delete;
  virtual ~indexTtr();

  virtual const std::string& name() const = 0;
  // A new position list for the rows the conjuncts allow, or null when the
  // index cannot serve them. `attributes` is the relation's attribute list.
  virtual std::unique_ptr<positionTtr> lookup(const PredicateList& conjuncts,
                                              const AttrInfoList& attributes) = 0;
  // lookup's answer, for which the index may refill `earlier` (null, or the
  // list that this index's lookup or relookup answered last for the caller)
  // instead of making a new list, so that a cursor executed again allocates
  // none. `sameNodes` tells that the conjuncts are the very nodes, in the
  // same order, of the call that answered `earlier`, changed since in the
  // values of their constants only: the index may then keep what it found
  // from their shape. The base drops `earlier`, then calls lookup.
  virtual std::unique_ptr<positionTtr> relookup(std::unique_ptr<positionTtr> earlier,
                                                const PredicateList& conjuncts, const AttrInfoList& attributes,
                                                bool sameNodes);
  // Asks the processor for the bytes that relookup of `earlier` with
  // `sameNodes` would read first for the values its constants hold now, so
  // that their arrival overlaps the caller's work before that relookup. Only
  // where relookup could take `sameNodes`; touches no page and reports
  // nothing. The base does nothing.
  virtual void prefetch(const positionTtr& earlier) const;
  // True when the index serves every cursor of that owner, whatever the
  // predicates. The base answers false.
  virtual bool acceptsCursor(OwnerTag owner) const;
  // True when lookup can narrow the rows for these conjuncts; the index may then
  // take the conjuncts it serves out of the list. The answer and the conjuncts
  // taken depend on the conjuncts' shape only (node kinds, operators,
  // references), not on the values of their constants: a cursor executed
  // again with other values asks the same indexes without this question.
  virtual bool covers(PredicateList& conjuncts, const AttrInfoList& attributes) = 0;
  virtual std::uint32_t keyCount() const = 0;
  // Keeps the index files open (true) or releases one such request (false).
  virtual void setPersistent(bool open) = 0;
  virtual std::string infoText() const = 0;
  // True for an index that lives only for one query. The base answers false.
  virtual bool isTransient() const;
};

// A list of row numbers that an index yields. A new list stands on its first
// row; lists that a cursor intersects deliver their rows in ascending order.
class positionTtr {
 public:
  positionTtr() = default;
  positionTtr(const positionTtr&) = delete;
  positionTtr& operator=(const positionTtr&) = delete;
  virtual ~positionTtr();

  // Moves to the next row number.
  virtual void advance() = 0;
  // The row the list stands on, or kNoRow when it is exhausted.
  virtual RowNumber current() const = 0;
  // The row `steps` advances ahead of current(), or kNoRow when the list ends
  // before it or does not know its rows ahead.
  virtual RowNumber ahead(std::size_t steps) const;
};

}  // namespace tie_engine

#endif  // AMBREL_QUERY_CORE_STORAGE_ENGINE_H_
