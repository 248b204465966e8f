/*
 * Merges two element trees by walking the defaults in order and deciding for each child whether to
 * copy it, descend into it or leave the target alone. The recursion sums the copies made at each
 * level.
 */
#include "foundation/settings/missing_keys.h"

#include <set>
#include <string>

#include "foundation/settings/doc.h"

namespace beacon {
namespace {

// A name as paths compare it: letters A to Z in any case.
std::u16string foldedName(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& c : folded) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return folded;
}

int addMissingChildren(const XmlNode& target, const XmlNode& defaults) {
  int added = 0;
  // Names the target lacked before this walk copied their first element.
  std::set<std::u16string> copiedNames;
  for (int i = 0; i < defaults.childCount(); ++i) {
    const XmlNode child = defaults.childAt(i);
    const std::u16string name(child.nameText());
    const std::u16string folded = foldedName(name);
    const int inTarget = target.childCountByName(name);
    // The set keeps a repeated default whole. With three "key" elements in the defaults and none
    // in the target, the first copy raises the target's count to 1, and without the set the other
    // two would pass for already present.
    if (inTarget == 0 || copiedNames.count(folded) != 0) {
      target.addCopy(child);
      copiedNames.insert(folded);
      ++added;
    } else if (inTarget == 1 && defaults.childCountByName(name) == 1) {
      added += addMissingChildren(target.childByName(name, 0), child);
    }
  }
  return added;
}

}  // namespace

XmlNode rootElement(const Doc& document) { return document.tree().root().childAt(0); }

int addMissingKeys(Doc& document, const Doc& defaults) {
  const XmlNode target = rootElement(document);
  const XmlNode source = rootElement(defaults);
  if (target.isEmpty() || source.isEmpty()) return 0;
  return addMissingChildren(target, source);
}

}  // namespace beacon
