// Attribute sets: named, typed attributes in insertion order with an index
// by name. kanagom::attrSet is the interface of anything that holds
// attributes (a bare set, a user object); kanagom::usrObjectLoose is the
// plain set that code builds on the spot as a pattern or an argument bundle.
#ifndef AMBREL_USEROBJECTS_ATTRIBUTE_SET_H_
#define AMBREL_USEROBJECTS_ATTRIBUTE_SET_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kanagom {

class attribute;
class profile;

// Name to index, ordered byte by byte.
using attrNameMap = std::map<std::string, std::int32_t>;

class attrSet {
 public:
  virtual ~attrSet() = default;

  // True when every attribute of `pattern` matches this set's attribute of
  // the same name: "_match" is never compared, an empty attribute on either
  // side matches anything, a missing name never matches. Mode 1 also lets a
  // wide text match by case-folded prefix, mode 2 by case-folded
  // containment; any other mode is plain equality. Comparing attributes of
  // different codes throws.
  virtual bool matches(const attrSet& pattern, std::uint32_t mode) const = 0;
  // Merges the set with the profile's attribute schema (null: no change).
  virtual void setProf(profile* schema) = 0;
  // Removes every attribute.
  virtual void clear() = 0;
  // The attribute at `index`, which must be below attrCount().
  virtual attribute& attrByIndex(std::uint32_t index) = 0;
  // The attribute called `name`, appended empty when absent.
  virtual attribute& attrOrCreate(const std::string& name) = 0;
  virtual const attribute& attrByIndexConst(std::uint32_t index) const = 0;
  // The attribute called `name`; throws when absent.
  virtual const attribute& attpByName(const std::string& name) const = 0;
  // Fills `out` with the attributes in index order.
  virtual void attrList(std::vector<attribute*>& out) = 0;
  virtual std::uint32_t attrCount() const = 0;
  // The name of the attribute at `index`; throws when no attribute has it.
  virtual void attrName(std::string& out, std::int32_t index) const = 0;
  virtual const attrNameMap& attributeMap() const = 0;
  // The attributes in index order.
  virtual std::vector<const attribute*> attributeList() const = 0;
  virtual bool hasAttribute(const std::string& name) const = 0;
  // The attribute called `name`, null when absent: one look-up where
  // hasAttribute and attpByName make two.
  virtual const attribute* findAttribute(const std::string& name) const = 0;

  // Second names of the accessors above; callers use both.
  attribute& attributeByIndex(std::uint32_t index) { return attrByIndex(index); }
  attribute& attributeOrCreate(const std::string& name) { return attrOrCreate(name); }
  const attribute& attributeByIndexConst(std::uint32_t index) const { return attrByIndexConst(index); }
  const attribute& attributeByName(const std::string& name) const { return attpByName(name); }
};

class usrObjectLoose : public attrSet {
 public:
  usrObjectLoose();
  ~usrObjectLoose() override;
  usrObjectLoose(usrObjectLoose&&) noexcept;
  usrObjectLoose& operator=(usrObjectLoose&&) noexcept;
  usrObjectLoose(const usrObjectLoose&) = delete;
  usrObjectLoose& operator=(const usrObjectLoose&) = delete;

  // Replaces every attribute by a copy of `other`'s, with the same names
  // and indexes (user objects inside attributes stay shared).
  void assignFrom(const attrSet& other);

  // This set merged with `schema`'s attributes, built aside: the schema's
  // attributes first in its order, holding this set's value where it has
  // one and the schema's default otherwise, then this set's other
  // attributes in name order. Throws on a code clash or a default outside
  // its valid values; this set is never changed.
  usrObjectLoose mergedWith(const profile& schema) const;
  // The attributes mergedWith starts from: each of `schema`'s descriptors
  // with its default, by index. Null when a default would throw (an
  // enumeration default outside its valid values), so that a merge throws
  // where it reaches that descriptor, as without the set.
  static std::unique_ptr<usrObjectLoose> defaultsOf(const profile& schema);

  // Both sets have the same names at the same indexes and equal attributes.
  bool sameAs(const usrObjectLoose& other) const;

  bool matches(const attrSet& pattern, std::uint32_t mode) const override;
  // Installs mergedWith(schema) only once it is complete: after a throw
  // the set holds its old attributes.
  void setProf(profile* schema) override;
  void clear() override;
  attribute& attrByIndex(std::uint32_t index) override;
  attribute& attrOrCreate(const std::string& name) override;
  const attribute& attrByIndexConst(std::uint32_t index) const override;
  const attribute& attpByName(const std::string& name) const override;
  void attrList(std::vector<attribute*>& out) override;
  std::uint32_t attrCount() const override;
  void attrName(std::string& out, std::int32_t index) const override;
  const attrNameMap& attributeMap() const override;
  std::vector<const attribute*> attributeList() const override;
  bool hasAttribute(const std::string& name) const override;
  const attribute* findAttribute(const std::string& name) const override;

 private:
  attrNameMap names_;
  std::vector<std::unique_ptr<attribute>> attributes_;
};

}  // namespace kanagom

#endif  // AMBREL_USEROBJECTS_ATTRIBUTE_SET_H_
