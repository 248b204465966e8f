// usr::ASerializator, how the user-object manager stores its favourites.
#ifndef AMBREL_USEROBJECTS_SERIALIZATOR_H_
#define AMBREL_USEROBJECTS_SERIALIZATOR_H_

#include <string>
#include <vector>

#include "foundation/filedriver/file_path.h"
#include "userobjects/favourites.h"

namespace usr {

class ASerializator {
 public:
  // Replaces both lists by what `folder` (ending in a separator) holds, and
  // `unreadable` by the names of the folder's tables that gave no group.
  virtual void load(const filedriver::FilePath& folder, FavouriteCategories& categories, FavouritePoints& points,
                    std::vector<std::u16string>& unreadable) = 0;
  // Writes every modified category with its points, clearing its flag once
  // it is written. Failures reach the caller.
  virtual void save(const filedriver::FilePath& folder, FavouriteCategories& categories,
                    const FavouritePoints& points) = 0;
  // Deletes the stored group of that name; a missing one is no error.
  // False when the file stays (errno holds the system's reason).
  virtual bool deleteCategory(const filedriver::FilePath& folder, const std::u16string& name) = 0;
  virtual ~ASerializator() = default;
};

}  // namespace usr

#endif  // AMBREL_USEROBJECTS_SERIALIZATOR_H_
