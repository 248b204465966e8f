// kanagom::tube: the registry of effectors by name through which profiles
// reach them, and the front of the mass operations over the stored user
// objects, carried out by the effector registered as "whole".
#ifndef AMBREL_USEROBJECTS_TUBE_H_
#define AMBREL_USEROBJECTS_TUBE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kanagom {

class attrSet;
class effector;
class usrObject;

class tube {
 public:
  tube();
  // Releases only the registry; the effectors belong to their owner.
  virtual ~tube();
  tube(const tube&) = delete;
  tube& operator=(const tube&) = delete;

  // Registers `e` under its name, replacing an earlier one of that name.
  void registerEffector(kanagom::effector* e);
  // Removes the entry of `e`'s name, when there is one; unregistering the
  // "whole" effector also stops put.
  void unregisterEffector(kanagom::effector* e);
  // The effector registered as `name`, null when none is.
  kanagom::effector* effector(std::string_view name) const;

  // The "whole" effector and the code of its "get"; throws when none is
  // registered.
  std::pair<kanagom::effector*, std::int32_t> whole() const;
  // Stores `object` (shared, not copied); false without "whole".
  bool put(const usrObject& object);

  // The mass operations look "whole" up each time (throwing when absent)
  // and match the stored objects against a profile-less copy of `pattern`.
  // Deletes every match; answers how many.
  std::int32_t deleteMatching(const attrSet& pattern);
  // Runs `action` on every match, with a profile-less copy of `other` when
  // given; true when every action answered true (or nothing matched).
  bool applyToMatching(const attrSet& pattern, const std::string& action, const attrSet* other);
  // Every match, in the store's order.
  std::vector<usrObject> findMatching(const attrSet& pattern);

  // Expires when the tube goes: a profile that may outlive its tube keeps
  // it to know whether it may still reach the tube.
  std::weak_ptr<const void> lifetime() const { return life_; }

 private:
  std::shared_ptr<const void> life_ = std::make_shared<int>(0);
  std::map<std::string, kanagom::effector*, std::less<>> effectors_;
  kanagom::effector* whole_;
  std::int32_t putCode_;
};

}  // namespace kanagom

#endif  // AMBREL_USEROBJECTS_TUBE_H_
