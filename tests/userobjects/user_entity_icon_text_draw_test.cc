// An icon-and-text object drawn through the real meat holder and map
// effectors into a memory canvas; its icon and label box are read back by
// icon_label_oracle.py (PIL).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "draw_rig.h"
#include "platform/text_codec.h"
#include "render/font_pool.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"
#include "userobjects/user_entity_icon_and_text_profile.h"

namespace {

using kanagom::usrObject;
using P = TmPoint<int>;
using uotest::DrawRig;

// What icon_label_oracle.py reads of the frame.
struct Seen {
  double cx = 0;
  double cy = 0;
  int iconPixels = 0;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  double frameShare = 0;
  int white = 0;
  int darker = 0;
};

Seen look(DrawRig& rig) {
  std::istringstream words(rig.oracle("icon_label_oracle.py", {}));
  Seen s;
  std::string word;
  words >> word >> s.cx >> s.cy >> s.iconPixels;
  words >> word >> s.left >> s.top >> s.right >> s.bottom >> s.frameShare >> s.white >> s.darker;
  return s;
}

std::string script() { return "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_TEST_DATA_DIR "/icon_label_oracle.py"); }

TEST(UserEntityIconTextDrawTest, AnIconAndABoxedLabelAreDrawnAndGoWithHide) {
  DrawRig rig;
  // The 16 x 16 red disc of the fixture writer, and a font folder with the
  // system's DejaVu Sans (the labels' "Tahoma" resolves to it).
  const std::string pngs = rig.folder.file("png");
  ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 " +
                                    testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/gen_png.py") + " " +
                                    testsupport::shellQuote(pngs))
                .exitCode,
            0);
  const std::string fonts = rig.folder.file("fonts");
  std::filesystem::create_directories(fonts);
  testsupport::CommandResult dejavu = testsupport::runCommand("fc-match -f '%{file}' 'DejaVu Sans'");
  ASSERT_EQ(dejavu.exitCode, 0);
  std::filesystem::copy_file(dejavu.output, fonts + "/DejaVuSans.ttf");
  rig.setup.pool().fonts.addFontFolder(platform::utf8ToUtf16(fonts));
  rig.setup.pool().fonts.discoverFonts();

  auto* profile = rig.use(std::make_unique<UserEntityIconAndTextProfile>(&rig.engine, nullptr));
  const P point = {-400, 300};
  P screen = point;
  rig.view.projectionQuery(screen, magma::ViewBase::kMapToScreen);
  const std::string empty = rig.picture("empty.png");

  usrObject object;
  object.attrOrCreate("name").setWstring(u"Home");
  object.attrOrCreate("position").setCoord(point);
  object.attrOrCreate("icon_file_path").setWstringAsType(platform::utf8ToUtf16(pngs + "/poi1.png"), 12);
  const int before = rig.canvas.endCount();
  object.setProf(profile);
  ASSERT_TRUE(rig.engine.put(object));
  EXPECT_EQ(rig.nextFrame(), before + 1);

  // The label box lies over a corner of the icon.
  const Seen withLabel = look(rig);
  EXPECT_GT(withLabel.iconPixels, 50);
  EXPECT_GT(withLabel.right - withLabel.left, 20);
  EXPECT_GT(withLabel.bottom - withLabel.top, 6);
  EXPECT_GE(withLabel.frameShare, 0.9);
  EXPECT_GT(withLabel.white, 0);
  EXPECT_GT(withLabel.darker, 10);

  // Without the name the label is empty and draws nothing: the whole icon
  // shows, centred on the point.
  ASSERT_TRUE(object.apply("hide_name", nullptr));
  EXPECT_EQ(rig.nextFrame(), before + 2);
  const Seen iconAlone = look(rig);
  EXPECT_GT(iconAlone.iconPixels, 140);
  EXPECT_LE(std::abs(iconAlone.cx - screen.x), 1.0) << iconAlone.cx << " against " << screen.x;
  EXPECT_LE(std::abs(iconAlone.cy - screen.y), 1.0) << iconAlone.cy << " against " << screen.y;
  EXPECT_EQ(iconAlone.right, 0);

  ASSERT_TRUE(object.apply("hide", nullptr));
  EXPECT_EQ(rig.nextFrame(), before + 3);
  testsupport::CommandResult compared = testsupport::runCommand(
      script() + " same " + testsupport::shellQuote(empty) + " " + testsupport::shellQuote(rig.picture("hidden.png")));
  EXPECT_EQ(compared.output, "same\n");
}

}  // namespace
