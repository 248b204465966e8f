/*
 * Escapes single node names for use in a path and takes them off its front again, undoing the
 * escapes.
 */
#include "tracking/NodeNames.h"

namespace vehicles {

std::u16string escapedNodeName(std::u16string_view name) {
  std::u16string text;
  text.reserve(name.size());
  for (char16_t c : name) {
    if (c == u'/' || c == u'\\') text += u'\\';
    text += c;
  }
  return text;
}

bool takeNodeName(std::u16string_view& path, std::u16string& name) {
  name.clear();
  size_t i = 0;
  for (; i < path.size(); ++i) {
    char16_t c = path[i];
    if (c == u'/') {
      path.remove_prefix(i + 1);
      return true;
    }
    // `A\/B/C` yields the name `A/B` and leaves `C`; a backslash ending the path stays in the
    // name.
    if (c == u'\\' && i + 1 < path.size() && (path[i + 1] == u'/' || path[i + 1] == u'\\')) c = path[++i];
    name += c;
  }
  path = {};
  return false;
}

}  // namespace vehicles
