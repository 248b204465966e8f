// The vehicles tree at any depth: a full name of 30,000 "/" loads, is found,
// saved and deleted without spending stack per level; and the id counter
// stays within the positive 32-bit ids.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/filedriver/file_operations.h"
#include "support/test_support.h"
#include "tracking/Vehicle.h"
#include "tracking/VehiclesGroup.h"
#include "tracking/VehiclesManager.h"
#include "vehicles_fixture.h"

namespace {

using testsupport::vehicleElement;

using testsupport::narrow;
using testsupport::VehiclesDoc;
using vehicles::AVehiclesBase;
using vehicles::VehiclesGroup;

constexpr int kDepth = 30000;

std::string repeated(const std::string& piece, int count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// Follows the chain of single child groups named `name` from `group`: how
// many there are, and the last of them.
int chainOf(VehiclesGroup*& group, const std::u16string& name) {
  int depth = 0;
  for (;;) {
    std::vector<AVehiclesBase*> children = group->children();
    if (children.empty() || children.front()->nodeKind() != vehicles::kGroupNode) return depth;
    if (children.front()->name() != name) return depth;
    group = static_cast<VehiclesGroup*>(children.front());
    ++depth;
  }
}

// xmllint's answer to `expression` over the file, without its line feed.
std::string xpath(const std::string& path, const std::string& expression) {
  std::string text = testsupport::runCommand("xmllint --xpath " + testsupport::shellQuote(expression) + " " +
                                             testsupport::shellQuote(path))
                         .output;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(VehiclesDepthTest, NamesOfThirtyThousandLevelsLoadFindSaveAndDelete) {
  const std::string deepName = "/" + repeated("a/", kDepth - 1) + "Deep";
  const std::string emptyName = "/" + repeated("e/", kDepth);
  VehiclesDoc doc("<max_vehicle_id>3</max_vehicle_id>" + vehicleElement(1, "/North/Truck") +
                  vehicleElement(2, deepName) + "<empty_group><name>" + emptyName + "</name></empty_group>");
  ASSERT_TRUE(doc.manager->initialise(doc.hardware));

  std::vector<AVehiclesBase*> top = doc.manager->children();
  ASSERT_EQ(top.size(), 3u);
  VehiclesGroup* group = static_cast<VehiclesGroup*>(top[1]);
  EXPECT_EQ(chainOf(group, u"a"), kDepth - 2);
  std::vector<AVehiclesBase*> bottom = group->children();
  ASSERT_EQ(bottom.size(), 1u);
  EXPECT_EQ(narrow(bottom[0]->name()), "Deep");
  group = static_cast<VehiclesGroup*>(top[2]);
  EXPECT_EQ(chainOf(group, u"e"), kDepth - 1);
  EXPECT_TRUE(group->children().empty());

  vehicles::Vehicle* found = doc.manager->findVehicle(vehicles::vehicleIdEquals, 2);
  ASSERT_EQ(found, bottom[0]);
  found->giveBack();
  bool created = true;
  EXPECT_EQ(doc.manager->vehicleByName(u"Deep", u"a", created), bottom[0]);
  EXPECT_FALSE(created);

  ASSERT_TRUE(doc.manager->save());
  std::string saved = doc.saveFile();
  EXPECT_EQ(xpath(saved, "string(//vehicle[id=2]/name)"), deepName);
  EXPECT_EQ(xpath(saved, "string(//empty_group/name)"), emptyName);

  // Removing the deep group deletes its whole chain; the rest deletes with
  // the manager.
  EXPECT_TRUE(doc.manager->removeChild(top[1]));
  EXPECT_EQ(doc.manager->children().size(), 2u);
}

TEST(VehiclesDepthTest, NewIdsStayPositiveAndSkipTakenOnes) {
  struct Case {
    uint32_t counter;
    std::vector<int> vehicles;
    int folder;  // an existing history folder, 0 for none
    uint32_t expected;
  } cases[] = {
      {4294967295u, {}, 0, 1},
      {2147483646u, {}, 0, 2147483647u},
      {2147483647u, {1, 2}, 3, 4},
  };
  for (const Case& c : cases) {
    std::string body = "<max_vehicle_id>" + std::to_string(c.counter) + "</max_vehicle_id>";
    for (int id : c.vehicles) body += vehicleElement(id, "/V" + std::to_string(id));
    VehiclesDoc doc(body);
    if (c.folder != 0) {
      ASSERT_TRUE(createDirectories(vehicles::Vehicle::historyFolder(doc.folder(), c.folder)));
    }
    ASSERT_TRUE(doc.manager->initialise(doc.hardware));
    bool created = false;
    vehicles::Vehicle* added = doc.manager->vehicleByName(u"New", u"", created);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(static_cast<uint32_t>(added->id()), c.expected) << c.counter;
    ASSERT_TRUE(doc.manager->save());
    EXPECT_EQ(xpath(doc.saveFile(), "string(/vehicles/max_vehicle_id)"), std::to_string(c.expected));
  }
}

}  // namespace
