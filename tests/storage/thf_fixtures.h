// Helpers of the string index tests: building indexes over texts given in
// memory, conjuncts on the indexed column, and reading position lists.
#ifndef AMBREL_TESTS_STORAGE_THF_FIXTURES_H_
#define AMBREL_TESTS_STORAGE_THF_FIXTURES_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "query_core/node.h"
#include "query_core/storage_engine.h"
#include "storage/index_flexible.h"

namespace thftest {

inline constexpr std::uint32_t kInstance = 4242;

// A table pass over texts already folded.
class TextsPass : public tie_engine::IndexFlexible::TableAccess {
 public:
  explicit TextsPass(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  void initTablePass(tie_engine::RowNumber startRow) override { position_ = startRow; }
  bool hasRow() override { return position_ < texts_.size(); }
  void next() override { ++position_; }
  std::string currentText() override { return texts_[position_]; }
  void endPass() override {}

 private:
  std::vector<std::string> texts_;
  std::size_t position_ = 0;
};

// The folded texts of ASCII names (UTF-8).
std::vector<std::string> foldAll(const std::vector<std::string>& names);

// Builds `path` for the folded texts under the options; column 0 ("name").
std::unique_ptr<tie_engine::IndexFlexible> buildIndex(const std::string& path, const std::string& options,
                                                      const std::vector<std::string>& folded);
// More records than any relation of these fixtures holds.
inline constexpr std::uint64_t kRecordCount = 1 << 20;
std::unique_ptr<tie_engine::IndexFlexible> openIndex(const std::string& path, std::uint32_t instance = kInstance);

// The bytes of the built index file `path` before its exact-key section, as
// the trailer at its end says: a file of the format without the section. The
// whole file when it ends in no trailer.
std::string existingFormatPart(const std::string& path);

// The rows that the exact-key slot of each tag holds over rows whose folded
// texts are `folded`: for chain type 1 the rows of every non-empty text of the
// tag, ascending; for chain type 2 every row from the first to the last of
// them.
std::map<std::uint32_t, std::vector<tie_engine::RowNumber>> exactSlots(const std::vector<std::string>& folded,
                                                                       std::uint8_t chainType);

// The one attribute "name" (wide string) the indexes above are built for.
const tie_engine::AttrInfoList& nameAttributes();

// A conjunct of `code` on the column "name" and a constant: 63-67 are the
// collation matches, 13-50 the typed comparisons.
std::unique_ptr<tie::node> conjunct(int code, const tie::atom& constant, const std::string& column = "name");
std::unique_ptr<tie::node> conjunct(int code, const std::u16string& text);

// The rows a list yields up to kNoRow, which must come within `limit` rows.
std::vector<tie_engine::RowNumber> drain(tie_engine::positionTtr& list, std::size_t limit = 10'000'000);

// lookup with one conjunct: the rows, or none when the index does not serve it.
std::optional<std::vector<tie_engine::RowNumber>> search(tie_engine::IndexFlexible& index, const tie::node& conjunct);

// Names made by tests/storage/thf_oracle.py and search keys with the rows
// they match there.
struct Reference {
  std::vector<std::string> names;
  std::vector<std::pair<std::string, std::vector<tie_engine::RowNumber>>> queries;
};
// thf_oracle.py gen: `kind` "begin", "words" or "sorted".
Reference generate(const std::string& kind, int rows, int keys, int seed);
// Runs thf_oracle.py with the arguments and standard input; its output.
std::string runOracle(const std::vector<std::string>& args, const std::string& input = "");

std::vector<std::string> splitLines(const std::string& text);
std::vector<tie_engine::RowNumber> parseRows(const std::string& line);

}  // namespace thftest

#endif  // AMBREL_TESTS_STORAGE_THF_FIXTURES_H_
