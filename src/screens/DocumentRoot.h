// The root element of a parsed document, whether or not it begins with a
// declaration.
#ifndef AMBREL_SCREENS_DOCUMENT_ROOT_H_
#define AMBREL_SCREENS_DOCUMENT_ROOT_H_

#include <string_view>

#include "foundation/xml/xml_node.h"

namespace korvane {

// The element `name` at the top of `top`; the empty handle when there is
// none.
inline XmlNode documentRoot(const XmlNode& top, std::u16string_view name) {
  return top.nameText() == name ? top : top.childByName(name, 0);
}

}  // namespace korvane

#endif  // AMBREL_SCREENS_DOCUMENT_ROOT_H_
