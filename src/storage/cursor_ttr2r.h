// tie_engine::cursorTtr2r, the read cursor of relation files: walks the rows
// that satisfy a conjunction of predicates and hands the projected columns
// out in tie::atom values.
//
// Candidate rows come from the position lists of the relation's indexes,
// intersected, or from a scan of every row; each candidate is read and checked
// against the whole conjunction, so indexes only narrow the scan.
//
// Cursors of one relation share its variable-area manager: call fetchColumns
// before another cursor of the relation reads a record. Coded values are
// decoded only when a predicate or fetchColumns needs them.
#ifndef AMBREL_STORAGE_CURSOR_TTR2R_H_
#define AMBREL_STORAGE_CURSOR_TTR2R_H_

#include <memory>
#include <vector>

#include "foundation/filedriver/file_random.h"
#include "query_core/atom.h"
#include "query_core/storage_engine.h"

namespace tie {
class andNode;
class argNode;
class node;
}  // namespace tie

namespace tie_engine {

class colTTR;
class curInfoTtr;
class relationTtr2;

class cursorTtr2r final : public cursor {
 public:
  // Reads through the file the relation keeps open now (its keptFile), else
  // through a handle of its own. Projection pair i of this relation fills
  // output atom i (`outputs` must have an entry for each); pairs of another
  // relation are skipped. Throws for an unknown attribute.
  cursorTtr2r(curInfoTtr& info, const AtomList& outputs);
  ~cursorTtr2r() override;

  tie_engine::relation* relation() const override;
  // The projected columns of the record the last eval read.
  void fetchColumns() override;
  // Refused: a read cursor changes nothing.
  void setRecord() override;
  void deleteRecord() override;
  void appendRecord() override;
  // Builds the conjunction of the descriptor's and these predicates (a true
  // node when both are empty), binds the referenced columns, asks the indexes
  // for position lists and stands on the first satisfying row. The bound
  // conjunction and its column bindings are kept: a later call whose
  // predicates differ from the kept ones only in the values of their
  // parameters and constants takes those values over instead of copying and
  // binding the predicates again.
  void firstRecord(const PredicateList& predicates) override;
  // The current row lies below the record count (so kNoRow never does).
  bool isValid() override;
  void nextRecord() override;
  void lastRecord() override {}
  RowNumber recordNumber() const override { return current_; }
  // True when the cursor reads its records through `file`.
  bool readsThrough(const filedriver::FileDriver& file) const { return file_ == &file; }

  // Makes `row` current, then moves on to the first satisfying row from there
  // (through the position lists when there are any).
  void seekRecord(RowNumber row);

  // Rebinds a codec to every argument node of the conjunction that refers to
  // an attribute of the relation.
  virtual void bindColumns();
  // Reads the current record and evaluates the conjunction on it.
  virtual bool eval();
  // Collects the indexes' position lists for the conjunction, by key count
  // from the attribute count down and by name within a count, and answers the
  // first row they all hold (0 for a full scan without lists). The indexes
  // that covered the kept conjunction are asked again without covering while
  // its shape, the relation's indexes and the owner stay.
  RowNumber choosePositions(tie::andNode& conjunction);

 private:
  // The candidate records asked for ahead of their reads.
  static constexpr std::size_t kPrefetchedRows = 8;

  // Asks for the records of a single list's first rows ahead of their reads,
  // then, when coded values will be read, reads those records (for readRecord
  // to take) and asks for their variable areas, so that checking several
  // candidates waits for memory about once for the records and once for
  // their coded values.
  void prefetchCandidates();
  // Asks for the variable area of the single list's next candidate, whose
  // record was asked for already, while the current one is checked, unless
  // prefetchCandidates asked for it.
  void prefetchNextVariableArea();
  // Asks for the variable area that `row`'s record points at; reads the
  // record's first bytes to learn where it lies.
  void prefetchVariableArea(RowNumber row);

  // One reference of the conjunction to a column: the column's codec fills
  // `value`, which is then handed to the argument node.
  struct Binding {
    std::unique_ptr<colTTR> codec;
    tie::atom value;
    tie::argNode* reference = nullptr;
  };

  // Fills the record buffer with the current record. Rows read in sequence
  // come from a block of records read ahead; any other row is read alone.
  void readRecord();
  // Decodes the current record's coded values into the relation's manager.
  void parseCodedValues();
  // The indexes that cover `conjuncts_` (or serve this cursor's owner), in
  // choosePositions' order, into `serving_`.
  void chooseIndexes();
  // Whether `serving_` and `answered_` stand for the kept conjunction under
  // the relation's indexes and the owner of now.
  bool choiceKept() const;
  // Copies and binds the conjunction and its columns afresh.
  void buildConjunction(const PredicateList& predicates);
  // Brings the kept conjunction up to the descriptor's and these predicates
  // when they have its shape (see firstRecord) and binds it again; false
  // when they have not (the conjunction must then be built afresh).
  bool refreshConjunction(const PredicateList& predicates);

  // A leaf of the kept conjunction that takes a value from a leaf of the
  // predicates it was bound from, and how: a parameter folded into a
  // constant takes the parameter's value, an attribute reference forgets its
  // row value, a constant takes the source constant's value.
  struct ValueLeaf {
    enum class Take : std::uint8_t { kParameter, kReference, kConstant };
    const tie::node* source;
    tie::node* kept;
    Take take;
  };
  // Makes `kept`, a node of a bound copy of an earlier `source` tree, what
  // binding a fresh copy of `source` would make it, as far as that depends
  // on values only, and appends the leaves it pairs to `leaves`. False when
  // the trees differ otherwise (node classes, operators, references, child
  // counts, or a subtree that binding folded whole).
  static bool takeValues(const tie::node& source, tie::node& kept, std::vector<ValueLeaf>& leaves);
  // Gives the leaf's kept node its value; false when the source no longer
  // has the kind of value it had when paired (a parameter without a value,
  // a reference with one).
  static bool takeLeaf(const ValueLeaf& leaf);
  RowNumber step(RowNumber row);
  // Advances the list with the smallest row until all lists stand on one row;
  // kNoRow once any list is exhausted.
  RowNumber intersect(RowNumber row);
  void settle();

  curInfoTtr& info_;
  relationTtr2& table_;
  std::vector<std::uint8_t> record_;
  RowNumber current_ = kNoRow;
  std::unique_ptr<tie::andNode> conjunction_;
  // Whether conjunction_ was built by a firstRecord (the constructor's is
  // empty).
  bool conjunctionBuilt_ = false;
  // The leaves that takeValues paired between the descriptor's predicates
  // and conjunction_ on the last refresh without predicates of the call's
  // own; valid while `leavesKept_`: the descriptor's trees change only in
  // their values, and conjunction_ stays while no binding replaces a node of
  // it, so a refresh of the same kind takes the values leaf by leaf.
  std::vector<ValueLeaf> leaves_;
  bool leavesKept_ = false;
  // Whether binding conjunction_ as refreshConjunction bound it last derives
  // from its values (tie::node::bindDerivesFromValues).
  bool bindDerivesFromValues_ = true;
  // Whether the last firstRecord kept every node of conjunction_ as the one
  // before left it, changing only values (a refresh whose binding replaced
  // nothing), so that the indexes may read the kept conjuncts as before.
  bool nodesKept_ = false;
  // The lists of the current choice: those of `answered_` that are not null,
  // in its order.
  std::vector<positionTtr*> positions_;
  bool singleList_ = false;
  // choosePositions' lists of the conjunction's children, and of those that
  // no index has taken yet; kept for their storage.
  PredicateList conjuncts_;
  PredicateList offered_;
  // Whether `conjuncts_` lists the children of conjunction_ as the last
  // choosePositions found them.
  bool conjunctsOfKept_ = false;
  // chooseIndexes' answer for the kept conjunction, valid while
  // `servingKept_` and the relation's index changes and the owner are those
  // it was chosen under.
  std::vector<indexTtr*> serving_;
  // The list each index of `serving_` answered last (null: none), handed
  // back to it on the next execution; dropped with `serving_`.
  std::vector<std::unique_ptr<positionTtr>> answered_;
  bool servingKept_ = false;
  std::uint64_t servingIndexChanges_ = 0;
  OwnerTag servingOwner_ = nullptr;
  filedriver::FileRandom ownFile_;
  filedriver::FileDriver* file_;
  std::vector<std::unique_ptr<colTTR>> projection_;
  std::vector<std::unique_ptr<Binding>> bindings_;
  std::uint32_t bitPosition_ = 0;
  // Whether a binding reads a coded column (then eval parses the coded values;
  // otherwise fetchColumns does, on demand).
  bool codedBindings_ = false;
  // Whether the projection has a coded column.
  bool codedProjection_ = false;
  // The highest row of the single list whose variable area was asked for
  // since firstRecord (kNoRow: none); rows of a list ascend.
  RowNumber variableAskedThrough_ = kNoRow;
  bool recordLoaded_ = false;
  bool parsed_ = false;
  std::vector<std::uint8_t> block_;
  RowNumber blockFirst_ = 0;
  std::uint32_t blockRows_ = 0;
  // The size of the block read last (see readRecord).
  std::uint32_t readAheadBytes_ = 0;
  RowNumber lastRead_ = kNoRow;
  // The records of a single list's first rows, read by prefetchCandidates for
  // readRecord: heldCount_ of them, rows heldRows_ (ascending), in held_, or
  // the one of a lone candidate in record_ itself (`heldInRecord_`); those
  // before heldNext_ are passed.
  std::vector<std::uint8_t> held_;
  bool heldInRecord_ = false;
  RowNumber heldRows_[kPrefetchedRows] = {};
  std::size_t heldCount_ = 0;
  std::size_t heldNext_ = 0;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_CURSOR_TTR2R_H_
