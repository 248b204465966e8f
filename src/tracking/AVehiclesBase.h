// A node of the vehicles tree: a vehicle (the leaf) or a group of nodes.
// The tree is shared by the GUI thread and the tracking thread, so each
// member of a node has its own lock, and a vehicle handed out by a search
// carries a use count that keeps it alive until the finder gives it back.
//
// Lock order, outermost first: the manager's definitions lock, group
// children locks from the root down, a vehicle's own locks, a node's use
// count lock. The locks but the use count's are recursive: a holder may take
// them again.
#ifndef AMBREL_TRACKING_AVEHICLES_BASE_H_
#define AMBREL_TRACKING_AVEHICLES_BASE_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/synchronization/mutex.h"

struct PropertyDefinition;

namespace beacon {
class Doc;
class ROperator;
}  // namespace beacon
namespace thd {
class ATrackingHardware;
}

namespace vehicles {

class VehiclesGroup;
class VehiclesManager;

// The tracking hardware the manager knows, in its order.
using HardwareList = std::vector<thd::ATrackingHardware*>;
// The manager's property definitions. A deque: entries are only appended,
// so the vehicles' references to them stay valid for the whole run.
using PropertyDefinitions = std::deque<PropertyDefinition>;

constexpr int kVehicleNode = 1;
constexpr int kGroupNode = 2;

class AVehiclesBase {
 public:
  // `document` is the manager's vehicles document (not owned).
  AVehiclesBase(VehiclesGroup* parent, std::u16string name, beacon::Doc* document, std::u16string folder);
  virtual ~AVehiclesBase() = default;
  AVehiclesBase(const AVehiclesBase&) = delete;
  AVehiclesBase& operator=(const AVehiclesBase&) = delete;

  // kVehicleNode or kGroupNode.
  virtual int nodeKind() const = 0;
  // Gives every vehicle of the subtree a property of `definition`, which
  // must stay in place while the vehicles live.
  virtual void addPropertyDefinition(const PropertyDefinition& definition) = 0;
  // Erases each vehicle's first property of definition id `id`.
  virtual void removePropertyDefinition(std::u16string_view id) = 0;
  // Builds the node's part of the tree from the document element `element`
  // stands on; `prefix` is the full-name part that the node's parents
  // stand for. True on success; failures are logged.
  virtual bool load(VehiclesManager& manager, std::u16string_view prefix, const beacon::ROperator& element,
                    const HardwareList& hardware, PropertyDefinitions& definitions) = 0;
  // Writes the node's part of the tree into the document; true on success.
  virtual bool save(std::u16string_view prefix) = 0;

  VehiclesGroup* parent();
  beacon::Doc* document();
  void setDocument(beacon::Doc* document);
  // The node's own name, without its group path.
  std::u16string name();
  void setName(std::u16string_view name);
  // The text vehicle history folders are named from.
  std::u16string folder();
  void setFolder(std::u16string_view folder);

  // Finders count a use of the node they hand out; removal refuses and
  // destruction waits while the count is not 0.
  int32_t useCount();
  void addUse();
  // Gives one use back, waking the waiters when it was the last.
  void giveBack();
  // Returns once every use has been given back.
  void waitUntilUnused();

 private:
  VehiclesGroup* parent_;
  synchronization::Mutex parentLock_;
  beacon::Doc* document_;
  synchronization::Mutex documentLock_;
  int32_t useCount_ = 0;
  std::mutex useCountLock_;
  std::condition_variable unused_;
  std::u16string name_;
  synchronization::Mutex nameLock_;
  std::u16string folder_;
  synchronization::Mutex folderLock_;
};

}  // namespace vehicles

#endif  // AMBREL_TRACKING_AVEHICLES_BASE_H_
