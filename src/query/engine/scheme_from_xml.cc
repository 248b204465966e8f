#include "query/engine/scheme_from_xml.h"

#include <memory>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "foundation/settings/r_operator.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "query/engine/scheme.h"
#include "query_core/node_bool.h"
#include "query_core/node_collation.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"

namespace fromXml {
namespace {

// Kinds of input items, by the column's "column_type".
constexpr int32_t kNarrowTextInput = 4;
constexpr int32_t kWideTextInput = 5;
constexpr int32_t kOtherInput = 6;

constexpr int kEqualInt = 13;

// The column a "table_column" or "foreign_key" child shows or searches, and
// for a foreign key with a key column, the join that reaches it.
struct Column {
  std::string relation;
  std::string name;
  std::string keyColumn;  // of `relation`; empty: no join
  std::string joinRelation;
  std::string joinColumn;
};

std::string narrowAt(const beacon::ROperator& element, std::u16string_view path) {
  return nolt::toNarrow(element.getStringRequired(path));
}

Column tableColumn(const beacon::ROperator& element, const std::string& relation) {
  Column column;
  column.relation = relation;
  column.name = narrowAt(element, u"name");
  return column;
}

Column foreignKey(const beacon::ROperator& element, const std::string& relation) {
  Column column;
  column.relation = narrowAt(element, u"table_name");
  column.name = narrowAt(element, u"substitution_column");
  std::string keyName = narrowAt(element, u"name");
  column.keyColumn = nolt::toNarrow(element.getString(u"column_name", std::nothrow));
  column.joinRelation = nolt::toNarrow(element.getString(u"table_name_ext", std::nothrow));
  if (column.joinRelation.empty()) {
    column.joinRelation = relation;
    column.joinColumn = keyName;
  } else {
    column.joinColumn = nolt::toNarrow(element.getString(u"column_name_ext", std::nothrow));
  }
  return column;
}

int32_t inputKind(const beacon::ROperator& element) {
  std::u16string type = element.getStringOr(u"column_type", u"wchar", std::nothrow);
  if (type == u"char" || type == u"varchar") return kNarrowTextInput;
  if (type == u"wchar") return kWideTextInput;
  return kOtherInput;
}

// What the children of a description add up to before the schemes are made.
class Collector {
 public:
  explicit Collector(std::string relation) : relation_(std::move(relation)) {}

  // Reads the "output" and "input" children of a column's element in
  // document order; every one must have a text.
  void addColumn(const beacon::ROperator& element, Column column, const std::u16string& purpose) {
    for (beacon::ROperator child = beacon::ROperator::atRelativePath(element, u"*"); child.isValid();
         child.next()) {
      std::u16string name = child.name();
      if (name == u"output") {
        if (child.textRequired() == purpose) addOutput(column);
      } else if (name == u"input") {
        if (child.textRequired() == purpose) addInput(column, inputKind(element));
      }
    }
  }

  // The relation list: R, then the other relations in ascending bytewise order.
  std::vector<tie::relItem> relationItems() const {
    std::vector<tie::relItem> items{tie::relItem(relation_)};
    for (const std::string& name : others_) {
      if (name != relation_) items.emplace_back(name);
    }
    return items;
  }

  const std::vector<tie::projItem>& outputs() const { return outputs_; }

  // The conjunction of one scheme: the joins in the order met, then one
  // match per input (`begins` chooses the begins or the middle matches), or
  // the true node alone when that leaves it empty.
  std::unique_ptr<tie::andNode> conjunction(bool begins) const {
    auto conjunction = std::make_unique<tie::andNode>();
    for (const auto& [key, joining] : joins_) {
      conjunction->addChild(std::make_unique<tie::cmpNode>(kEqualInt, tie::argNode(key), tie::argNode(joining)));
    }
    for (const tie::projItem& input : inputs_) {
      tie::argNode operand(input.source);
      tie::argNode value(parameterName(input));
      conjunction->addChild(begins ? beginsMatch(input.kind, operand, value) : middleMatch(input.kind, operand, value));
    }
    if (conjunction->children().empty()) conjunction->addChild(std::make_unique<tie::trueNode>());
    return conjunction;
  }

  // One name per input, in input order; two inputs of one foreign relation
  // share their name.
  std::vector<std::string> parameterNames() const {
    std::vector<std::string> names;
    for (const tie::projItem& input : inputs_) names.push_back(parameterName(input));
    return names;
  }

 private:
  void addOutput(Column& column) {
    tie::projItem item(attrName(column.relation, column.name));
    item.alias = attrName(std::string(), column.name);
    outputs_.push_back(std::move(item));
    others_.insert(column.relation);
    if (!column.keyColumn.empty()) {
      addJoin(column);
      column.keyColumn.clear();  // one join per foreign key for its outputs
    }
  }

  void addInput(const Column& column, int32_t kind) {
    others_.insert(column.relation);
    tie::projItem item(attrName(column.relation, column.name));
    item.kind = kind;
    inputs_.push_back(std::move(item));
    if (!column.keyColumn.empty()) addJoin(column);
  }

  std::string parameterName(const tie::projItem& input) const {
    const attrName& column = input.source;
    return (column.relation == relation_ ? column.attribute : column.relation) + "_par";
  }

  void addJoin(const Column& column) {
    joins_.emplace_back(attrName(column.relation, column.keyColumn), attrName(column.joinRelation, column.joinColumn));
    others_.insert(column.joinRelation);
  }

  // Both operands are added as children: the narrow-text matches then start
  // without a charset, which binding chooses.
  template <typename Match>
  static std::unique_ptr<tie::node> match(const tie::argNode& operand, const tie::argNode& value) {
    auto node = std::make_unique<Match>();
    node->addChild(tie::deepCopyNode(operand));
    node->addChild(tie::deepCopyNode(value));
    return node;
  }

  static std::unique_ptr<tie::node> beginsMatch(int32_t kind, const tie::argNode& operand,
                                                const tie::argNode& value) {
    if (kind == kNarrowTextInput) return match<tie::BeginLikeStringNode>(operand, value);
    if (kind == kWideTextInput) return match<tie::WordsBeginWstringNode>(operand, value);
    return std::make_unique<tie::cmpNode>(kEqualInt, operand, value);
  }

  static std::unique_ptr<tie::node> middleMatch(int32_t kind, const tie::argNode& operand,
                                                const tie::argNode& value) {
    if (kind == kNarrowTextInput) return match<tie::MiddleLikeStringNode>(operand, value);
    if (kind == kWideTextInput) return match<tie::MiddleLikeWstringNode>(operand, value);
    return std::make_unique<tie::cmpNode>(kEqualInt, operand, value);
  }

  std::string relation_;
  std::set<std::string> others_;
  std::vector<tie::projItem> outputs_;
  std::vector<tie::projItem> inputs_;
  std::vector<std::pair<attrName, attrName>> joins_;  // in the order met
};

}  // namespace

void parseSchemeByOperator(const std::string& purpose, const beacon::ROperator& description, tie::scheme& begins,
                           tie::scheme& middle, int32_t joinKind) {
  const std::u16string widePurpose = nolt::toWide(purpose);
  const std::string relation = narrowAt(description, u"name");
  Collector collector(relation);
  bool purposeFound = false;
  for (beacon::ROperator child = beacon::ROperator::atRelativePath(description, u"*"); child.isValid();
       child.next()) {
    std::u16string name = child.name();
    if (name == u"table_column") {
      collector.addColumn(child, tableColumn(child, relation), widePurpose);
    } else if (name == u"foreign_key") {
      collector.addColumn(child, foreignKey(child, relation), widePurpose);
    } else if (name == u"purpose" && !purposeFound) {
      purposeFound = child.textRequired() == widePurpose;
    }
  }
  if (!purposeFound) {
    NOLT_THROW(tie::tieError, "fromXml::parseSchemeByOperator cannot find purpose '%s' in relation '%s'",
               purpose.c_str(), relation.c_str());
  }
  tie::scheme beginsScheme(collector.relationItems(), collector.outputs(),
                           tie::predItem(*collector.conjunction(true), collector.parameterNames()), joinKind);
  tie::scheme middleScheme(collector.relationItems(), collector.outputs(),
                           tie::predItem(*collector.conjunction(false), collector.parameterNames()), joinKind);
  begins = std::move(beginsScheme);
  middle = std::move(middleScheme);
}

}  // namespace fromXml
