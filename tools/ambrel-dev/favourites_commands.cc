// "favourites": the favourites tables of a folder as the user-object manager
// loads them, and the file name a group's table takes.
#include <cstdio>
#include <string>

#include "command.h"
#include "platform/text_codec.h"
#include "query_core/base.h"
#include "userobjects/serializator_simple.h"

namespace ambrel_dev {
namespace {

// favourites list FOLDER: each group "<id>\t<name>", then its places
// "\t<id>\t<name>\t<x>\t<y>".
int runList(const Arguments& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: favourites list FOLDER\n");
    return 2;
  }
  std::u16string folder = platform::utf8ToUtf16(args[0]);
  if (folder.empty() || (folder.back() != u'/' && folder.back() != u'\\')) folder += u'/';
  tie::base unused;
  usr::SerializatorSimple storage(unused);
  usr::FavouriteCategories categories;
  usr::FavouritePoints points;
  std::vector<std::u16string> unreadable;
  storage.load(folder, categories, points, unreadable);
  for (const usr::FavouriteCategory& category : categories) {
    std::printf("%u\t%s\n", category.id, platform::utf16ToUtf8(category.name).c_str());
    for (const usr::FavouritePoint& point : points) {
      if (point.category != category.id) continue;
      std::printf("\t%u\t%s\t%d\t%d\n", point.id, platform::utf16ToUtf8(point.name).c_str(), point.x, point.y);
    }
  }
  return 0;
}

// favourites filename NAME: the file name of the group's table.
int runFileName(const Arguments& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: favourites filename NAME\n");
    return 2;
  }
  std::printf("%s\n", platform::utf16ToUtf8(usr::favouriteFileName(platform::utf8ToUtf16(args[0]))).c_str());
  return 0;
}

const Registration kList("favourites list", "favourites list FOLDER   the groups and places of a favourites folder",
                         runList);
const Registration kFileName("favourites filename",
                             "favourites filename NAME   the table file name of a favourites group", runFileName);

}  // namespace
}  // namespace ambrel_dev
