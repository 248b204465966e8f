/*
 * Stands in for the reader of a GenericComSource: the tests never call start(), but post fixes,
 * groups and plain messages to the source's window themselves. Nothing reaches the sink or the
 * listener until pump() works through the queue on the test's own thread, so what was posted
 * before a pump is seen together.
 */
#include <gtest/gtest.h>

#include <memory>

#include "gps/GenericComSource.h"
#include "gps/SourceMessages.h"
#include "gps/source_support.h"

namespace {

using gpstest::pump;

// Only the position is set; the other fields stay cleared, so a merge can take them from another
// fix.
GpsFixRecord positionFix(int32_t longitude, int32_t latitude) {
  GpsFixRecord fix = clearedGpsFix();
  fix.longitude = longitude;
  fix.latitude = latitude;
  return fix;
}

GpsFixRecord speedFix(int16_t speed) {
  GpsFixRecord fix = clearedGpsFix();
  fix.speed = speed;
  return fix;
}

TEST(ComSourceWindowTest, QueuedFixesOfTheWindowMergeIntoOneEvent) {
  gpstmc::GenericComSource source(SourceSettings{});
  gpstmc::GenericComSource other(SourceSettings{});
  ASSERT_NE(source.window(), platform::kNoWindow);
  EXPECT_EQ(platform::windowClassName(source.window()), u"combinedsrc_wnd_cls");
  gpstest::RecordingSink sink, otherSink;
  source.setGpsEventSink(&sink);
  other.setGpsEventSink(&otherSink);

  // The fix for the other window lies between the two for this one, so the merge has to pick by
  // window, not by neighbours in the queue. Position (10, 20) and speed 40 come out as one event;
  // the 99 stays with the other sink.
  gpstmc::postGpsFix(source.window(), positionFix(10, 20));
  gpstmc::postGpsFix(other.window(), speedFix(99));
  gpstmc::postGpsFix(source.window(), speedFix(40));
  pump();

  ASSERT_EQ(sink.fixes.size(), 1u);
  EXPECT_EQ(sink.fixes[0].longitude, 10);
  EXPECT_EQ(sink.fixes[0].latitude, 20);
  EXPECT_EQ(sink.fixes[0].speed, 40);
  ASSERT_EQ(otherSink.fixes.size(), 1u);
  EXPECT_EQ(otherSink.fixes[0].speed, 99);
  EXPECT_EQ(otherSink.fixes[0].longitude, GpsFixRecord::kNoCoordinate);
}

TEST(ComSourceWindowTest, EachMessageRaisesItsEvent) {
  gpstmc::GenericComSource source(SourceSettings{});
  gpstest::RecordingSink sink;
  gpstest::RecordingListener listener;
  source.setGpsEventSink(&sink);
  source.setTmcListener(&listener);

  gpstmc::postRdsGroup(source.window(), RdsGroup{0x8005, 0x0C22, 0x384E, 0x2000});
  // kWmUser + 4 counts as a timeout and kWmUser + 5 as a failed connection. Unlike fixes these do
  // not merge: two posts give a count of 2.
  platform::postMessage(source.window(), platform::kWmUser + 4, 0, 0);
  platform::postMessage(source.window(), platform::kWmUser + 5, 0, 0);
  platform::postMessage(source.window(), platform::kWmUser + 5, 0, 0);
  platform::postMessage(source.window(), platform::kWmUser + 7, 0, 0);  // not a source message
  pump();

  EXPECT_EQ(listener.groups, (std::vector<RdsGroup>{{0x8005, 0x0C22, 0x384E, 0x2000}}));
  EXPECT_EQ(sink.timeouts, 1);
  EXPECT_EQ(sink.cantConnect, 2);
  EXPECT_TRUE(sink.fixes.empty());
}

// Run under LeakSanitizer: a payload that is not freed fails the run.
TEST(ComSourceWindowTest, NoPayloadIsLostWhateverBecomesOfTheWindow) {
  {
    gpstmc::GenericComSource source(SourceSettings{});  // no sink, no listener
    gpstmc::postGpsFix(source.window(), speedFix(1));
    gpstmc::postRdsGroup(source.window(), RdsGroup{1, 2, 3, 4});
    pump();
    // Posted after the pump, so these payloads are still queued when the source goes and must be
    // freed without a handler seeing them.
    gpstmc::postGpsFix(source.window(), speedFix(2));
    gpstmc::postRdsGroup(source.window(), RdsGroup{1, 2, 3, 4});
  }  // destroyed with both still queued
  platform::WindowHandle gone;
  {
    gpstmc::GenericComSource source(SourceSettings{});
    gone = source.window();
  }
  // No queue takes a payload for a destroyed window, so the failed post has to free it itself.
  EXPECT_FALSE(gpstmc::postGpsFix(gone, speedFix(3)));
  EXPECT_FALSE(gpstmc::postRdsGroup(gone, RdsGroup{1, 2, 3, 4}));
  platform::Message m;
  EXPECT_FALSE(platform::peekMessage(m));
}

}  // namespace
