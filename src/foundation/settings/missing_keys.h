// Completing a settings document from the defaults it was first copied from:
// a document written by an earlier version lacks the keys added since, and
// every reader of a required key would fail on it.
//
// Elements are matched by name level by level below the two root elements
// (the root element as the cursors see it, r_operator.h), names compared in
// any letter case as paths match them. Where both hold exactly one element
// of a name, their children are matched in turn. Where the document holds
// none, every element of that name in the defaults is copied in, in order,
// with all its content. Where either holds several (a list, such as the key
// bindings), the document's list is the user's and stays as it is. Values
// the document holds are never changed; nothing is removed. Copies carry
// element names and texts, which is all that settings documents hold.
#ifndef AMBREL_FOUNDATION_SETTINGS_MISSING_KEYS_H_
#define AMBREL_FOUNDATION_SETTINGS_MISSING_KEYS_H_

#include "foundation/xml/xml_node.h"

namespace beacon {

class Doc;

// The root element that absolute paths read below: the first child element
// of the document's top node; the empty handle for a document without one.
XmlNode rootElement(const Doc& document);

// Copies into `document` the elements of `defaults` it lacks (above) and
// answers how many were copied, each copied element with its content
// counting once. Changes stay in the tree until the document is saved.
// Nothing happens when either document has no root element.
int addMissingKeys(Doc& document, const Doc& defaults);

}  // namespace beacon

#endif  // AMBREL_FOUNDATION_SETTINGS_MISSING_KEYS_H_
