#include "program/ApplicationOptions.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

struct OptionsCase {
  const char* word;
  bool framed;
  int left, top, width, height;
  const char* address;
  int port;
};

// One word each; the defaults are a frameless full screen and 127.0.0.1:4242.
const OptionsCase kCases[] = {
    {"tcpserver=5000", false, 0, 0, 0, 0, "127.0.0.1", 5000},
    {"tcpserver=127.0.0.2:5001", false, 0, 0, 0, 0, "127.0.0.2", 5001},
    {"tcpserver=a:b:c", false, 0, 0, 0, 0, "127.0.0.1", 4242},
    {"window_position=10,20,640,480", false, 10, 20, 640, 480, "127.0.0.1", 4242},
    {"window_position=-5,-5,800,480", false, -5, -5, 800, 480, "127.0.0.1", 4242},
    {"window_border=yes ", true, 0, 0, 0, 0, "127.0.0.1", 4242},
    {"window_border=YES", false, 0, 0, 0, 0, "127.0.0.1", 4242},
    {"window_border", false, 0, 0, 0, 0, "127.0.0.1", 4242},
    {"xwindow_border=yes", false, 0, 0, 0, 0, "127.0.0.1", 4242},
};

TEST(ApplicationOptionsTest, ReadsEachOption) {
  for (const OptionsCase& c : kCases) {
    const ApplicationOptions o = readApplicationOptions({"log=a.txt", c.word}, 800, 480);
    EXPECT_EQ(o.framed, c.framed) << c.word;
    EXPECT_EQ(o.left, c.left) << c.word;
    EXPECT_EQ(o.top, c.top) << c.word;
    EXPECT_EQ(o.width, c.width) << c.word;
    EXPECT_EQ(o.height, c.height) << c.word;
    EXPECT_EQ(o.address, c.address) << c.word;
    EXPECT_EQ(o.port, c.port) << c.word;
  }
}

// A value naming no port 1-65535 (or no dotted address) is refused in one
// line naming it, and the command server does not run.
TEST(ApplicationOptionsTest, UnreadableCommandServerValuesAreRefusedInOneLine) {
  for (const char* value : {"abc", "", "a:b:c", "0", "65536", "-1", "+80", "5000x", "localhost:80", "127.0.0.1:"}) {
    const ApplicationOptions o = readApplicationOptions({"log=a.txt", std::string("tcpserver=") + value}, 800, 480);
    EXPECT_FALSE(o.commandServer) << value;
    ASSERT_EQ(o.refused.size(), 1u) << value;
    EXPECT_EQ(o.refused[0].rfind(std::string("The option --tcpserver=") + value + " is refused", 0), 0u)
        << o.refused[0];
  }
  for (const char* value : {"1", "65535", "127.0.0.2:4243"}) {
    const ApplicationOptions o = readApplicationOptions({std::string("tcpserver=") + value}, 800, 480);
    EXPECT_TRUE(o.commandServer) << value;
    EXPECT_TRUE(o.refused.empty()) << value;
  }
  EXPECT_TRUE(readApplicationOptions({"log=a.txt"}, 800, 480).commandServer);
}

// On an 800 x 480 screen: a size that is not positive, exceeds the screen,
// does not fit an int, or fields missing or extra are refused in one line
// naming the option and its form, and the whole screen is used.
TEST(ApplicationOptionsTest, UnusableWindowPositionsAreRefusedInOneLine) {
  for (const char* value : {"5,5,100000,100000", "5,5,801,480", "5,5,800,481", "0,0,0,0", "0,0,640,0",
                            "0,0,-640,480", "0,0,640,-1", "99999999999999999999,0,640,480",
                            "0,0,640,99999999999999999999", "1,2,3", "", "a,b,c,d", "1,2,3,4,5", "1,2,3,4x",
                            "1,,3,4", " 1,2,3,4"}) {
    const ApplicationOptions o = readApplicationOptions({std::string("window_position=") + value}, 800, 480);
    EXPECT_EQ(o.left | o.top | o.width | o.height, 0) << value;
    ASSERT_EQ(o.refused.size(), 1u) << value;
    EXPECT_EQ(o.refused[0].rfind(std::string("The option window_position=") + value + " is refused: it takes "
                                 "left,top,width,height",
                                 0),
              0u)
        << o.refused[0];
    EXPECT_TRUE(o.commandServer) << value;
  }
}

}  // namespace
}  // namespace korvane
