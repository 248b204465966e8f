// kanagom::tube: the registry of effectors by name through which profiles
// reach them.
#ifndef AMBREL_USEROBJECTS_TUBE_H_
#define AMBREL_USEROBJECTS_TUBE_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace kanagom {

class effector;

class tube {
 public:
  tube();
  // Releases only the registry; the effectors belong to their owner.
  virtual ~tube();
  tube(const tube&) = delete;
  tube& operator=(const tube&) = delete;

  // Registers `e` under its name, replacing an earlier one of that name.
  void registerEffector(kanagom::effector* e);
  // Removes the entry of `e`'s name, when there is one.
  void unregisterEffector(kanagom::effector* e);
  // The effector registered as `name`, null when none is.
  kanagom::effector* effector(std::string_view name) const;

 private:
  std::map<std::string, kanagom::effector*, std::less<>> effectors_;
};

}  // namespace kanagom

#endif  // AMBREL_USEROBJECTS_TUBE_H_
