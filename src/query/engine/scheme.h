// tie::scheme, a query written as data: the query type, the relations it reads
// or writes, the attributes it returns (projections), the attributes it writes
// (value items) and a predicate tree with named parameters. A tie::query
// refuses a scheme that is not valid; the planner reads it and never changes it.
//
// Every scheme and item owns its strings and trees; copies are deep.
#ifndef AMBREL_QUERY_ENGINE_SCHEME_H_
#define AMBREL_QUERY_ENGINE_SCHEME_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "query_core/attr_info.h"
#include "query_core/attr_name.h"

namespace tie {

class base;
class node;

// Query types (scheme::type).
enum : int32_t {
  kQueryNone = 0,
  kQueryRead = 1,
  kQueryInsert = 2,
  kQueryUpdate = 3,
  kQueryDelete = 4,
};

// Join kinds (scheme::kind): a cross join in relation order, a union, and a
// cross join whose order follows the predicate.
enum : int32_t {
  kJoinCross = 1,
  kJoinUnion = 2,
  kJoinMajorDetail = 5,
};

// The pseudo relations a union's predicate may name, which need no relation
// item: "#union", an attribute of whichever member is read, and "#uvcs", the
// union virtual columns "name" and "id" that restrict the union to a member.
inline constexpr char kUnionRelation[] = "#union";
inline constexpr char kUnionColumnsRelation[] = "#uvcs";

// A relation of a scheme: its name in the base and the alias by which the
// scheme's references address it.
class relItem {
 public:
  relItem() = default;
  explicit relItem(std::string name) : name(std::move(name)) {}
  relItem(std::string name, std::string alias) : name(std::move(name)), alias(std::move(alias)) {}
  virtual ~relItem() = default;
  relItem(const relItem&) = default;
  relItem& operator=(const relItem&) = default;

  // The alias when it is not empty, else the name.
  const std::string& queryName() const { return alias.empty() ? name : alias; }

  std::string name;
  std::string alias;
};

// The first item of [first, last) whose query name equals `item`'s, or last.
std::vector<relItem>::const_iterator findRelItemByName(std::vector<relItem>::const_iterator first,
                                                       std::vector<relItem>::const_iterator last,
                                                       const relItem& item);

// An attribute of a relation (by query name) with an alias. The alias
// attribute, when not empty, names the output column; the alias relation, when
// not empty, stands for the source relation in comparisons of items. `kind`
// marks search inputs (4 narrow text, 5 wide text, 6 other); 0 otherwise.
class projItem {
 public:
  explicit projItem(attrName source) : source(std::move(source)) {}
  projItem(attrName source, std::string aliasRelation)
      : source(std::move(source)), alias(std::move(aliasRelation), std::string()) {}
  virtual ~projItem() = default;
  projItem(const projItem&) = default;
  projItem& operator=(const projItem&) = default;

  // Same effective relation (the alias relation when set, else the source
  // relation), same source attribute and same kind. Alias attributes are not
  // compared.
  bool equals(const projItem& other) const;
  // The name of the output column: the alias attribute when not empty, else
  // the source attribute.
  const std::string& outputName() const { return alias.attribute.empty() ? source.attribute : alias.attribute; }

  // One item per attribute, in order: source (attribute, relationName), alias
  // relation `aliasRelation`, kind 0.
  static std::vector<projItem> listFromAttributes(const std::string& relationName,
                                                  const std::vector<attrInfo>& attributes,
                                                  const std::string& aliasRelation);

  attrName source;
  attrName alias;
  int32_t kind = 0;
};

// The predicate tree of a scheme and its parameter names. Position i of
// `names` is position i of the query's parameter values; a parameter is an
// argument node with an empty relation name.
class predItem {
 public:
  // The constant true predicate, no names.
  predItem();
  // A deep copy of `tree` and the names as given.
  predItem(const node& tree, std::vector<std::string> names);
  // A deep copy of `tree`; the names are the distinct parameter names the
  // tree references, in ascending bytewise order.
  explicit predItem(const node& tree);
  predItem(const predItem& other);
  predItem& operator=(const predItem& other);
  virtual ~predItem();

  // Replaces the tree by a deep copy of other's and copies the names.
  void assign(const predItem& other);

  // The root; never null.
  node* predicate() const { return root.get(); }
  // The set of parameter names the tree references equals the set of names.
  bool namesMatch() const;
  // The type code of the attribute the tree compares the parameter with; 0 when
  // that attribute is unqualified or its relation or attribute is unknown.
  int32_t parameterType(const std::string& name, const base& database) const;

  std::unique_ptr<node> root;
  std::vector<std::string> names;
};

class scheme {
 public:
  // Type 0, kind 0, empty lists, a true predicate without names: never valid.
  scheme();
  // A read (type 1) of the given kind.
  scheme(std::vector<relItem> relations, std::vector<projItem> projections, const predItem& pred, int32_t kind);
  // An insert, update or delete (kind 1, no projections); with value items,
  // one relation item named by the first value item's source relation.
  scheme(int32_t type, std::vector<projItem> valueItems, const predItem& pred);
  scheme(const scheme& other) = default;
  scheme& operator=(const scheme& other) = default;
  virtual ~scheme() = default;

  void assign(const scheme& other) { *this = other; }
  void setRelations(const std::vector<relItem>& items) { relations = items; }
  void setProjections(const std::vector<projItem>& items) { projections = items; }
  void setValueItems(const std::vector<projItem>& items) { valueItems = items; }
  void setPredicate(const predItem& item) { pred = item; }

  // The validity test a query applies before it takes the scheme.
  bool valid() const;

  int32_t type = kQueryNone;
  int32_t kind = 0;
  std::vector<relItem> relations;
  std::vector<projItem> projections;
  std::vector<projItem> valueItems;
  predItem pred;
};

}  // namespace tie

#endif  // AMBREL_QUERY_ENGINE_SCHEME_H_
