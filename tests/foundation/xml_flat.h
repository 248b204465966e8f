// A compact picture of an XML subtree for the document tests' expectations.
#ifndef AMBREL_TESTS_FOUNDATION_XML_FLAT_H_
#define AMBREL_TESTS_FOUNDATION_XML_FLAT_H_

#include <string>

#include "foundation/xml/xml_node.h"

namespace xmltest {

// The node written without indentation.
inline std::u16string flat(const XmlNode& node) {
  std::u16string out;
  node.writeText(out, -1);
  return out;
}

}  // namespace xmltest

#endif  // AMBREL_TESTS_FOUNDATION_XML_FLAT_H_
