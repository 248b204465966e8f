// attrName, the reference to an attribute that predicates, schemes, the
// planner and the storage cursors pass around: an attribute name and a
// relation name, either possibly empty. An empty relation name stands for any
// relation; a query parameter is a reference whose attribute name is the
// parameter's name.
#ifndef AMBREL_QUERY_CORE_ATTR_NAME_H_
#define AMBREL_QUERY_CORE_ATTR_NAME_H_

#include <string>
#include <tuple>
#include <utility>

class attrName {
 public:
  attrName() = default;
  // The attribute alone, any relation.
  explicit attrName(std::string attributeName) : attribute(std::move(attributeName)) {}
  // Note the order: relation first, although the fields hold the attribute first.
  attrName(std::string relationName, std::string attributeName)
      : attribute(std::move(attributeName)), relation(std::move(relationName)) {}

  bool empty() const { return attribute.empty() && relation.empty(); }

  // Attribute names equal, and relation names equal or either one empty.
  bool matches(const attrName& other) const {
    return attribute == other.attribute &&
           (relation == other.relation || relation.empty() || other.relation.empty());
  }

  friend bool operator==(const attrName& a, const attrName& b) {
    return a.attribute == b.attribute && a.relation == b.relation;
  }
  // Ordered sets sort by relation name, then attribute name, bytewise.
  friend bool operator<(const attrName& a, const attrName& b) {
    return std::tie(a.relation, a.attribute) < std::tie(b.relation, b.attribute);
  }

  std::string attribute;
  std::string relation;
};

#endif  // AMBREL_QUERY_CORE_ATTR_NAME_H_
