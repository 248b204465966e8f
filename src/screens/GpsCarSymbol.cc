// The car on the map: tour 43 of the map view, its head picture and angle,
// the view that follows it, and the system clock set from a live fix.
#include <cmath>

#include "app/AKorvaneApplication.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "foundation/angle_units.h"
#include "foundation/number_text.h"
#include "foundation/packed_date_time.h"
#include "mapview/map_view.h"
#include "platform/system_time.h"
#include "render/tour_list.h"
#include "render/view_core.h"
#include "screens/GpsTmcGui.h"
#include "screens/NavigationScreen.h"
#include "screens/ToursDump.h"

namespace korvane {
namespace {

// The head pictures of "gps.png".
constexpr int kHeadNoFix = 0;
constexpr int kHeadStanding = 1;
constexpr int kHeadMoving = 2;
constexpr int32_t kCarTourKind = 200;
using nolt::kRadiansPerDegree;
using nolt::kDegreesPerRadian;

bool hasValidFlag(const GpsFixRecord& fix) { return fix.fix != GpsFixRecord::kNoFix && fix.fix != 0; }

}  // namespace

void GpsTmcGui::createCarTour() {
  ptolemaios::TourList& tours = context_.mapView()->tourList();
  tours.addTour(kCarTour, kCarTourKind);
  tours.setTourProperty(kCarTour, "TourHeadFile", u"gps.png");
  tours.setTourProperty(kCarTour, "TourHeadIndex", u"1");
  tours.setTourProperty(kCarTour, "TourHeadAngle", u"0");
  tours.setTourProperty(kCarTour, "TourTailColour", u"d030e0");
  tours.setTourProperty(kCarTour, "TourHeadOpacity", u"200");
  tours.setTourVisible(kCarTour, false);
  dumpTours(&tours);
}

void GpsTmcGui::applyFix(const GpsFixRecord& fix) {
  crust::ViewCore& view = context_.mapView()->viewCore();
  if (gpsFixHasPosition(fix)) {
    const TmPoint<int> position{fix.longitude, fix.latitude};
    ptolemaios::TourList& tours = context_.mapView()->tourList();
    tours.addPosition(kCarTour, position, 0, 0, 1);
    tours.setTourVisible(kCarTour, true);
    const bool moving = fix.speed != GpsFixRecord::kNoSpeed && fix.speed != 0;
    if (centred_) {
      const int32_t width = view.viewportWidth();
      const int32_t height = view.viewportHeight();
      if (rotate_ && fix.course == GpsFixRecord::kNoCourse) {
        view.setViewState(position);
      } else if (rotate_) {
        double angle = 0;
        if (moving) {
          angle = fix.course * -kRadiansPerDegree;
        } else {
          view.getViewState(nullptr, nullptr, &angle);
        }
        // The car sits at the bottom middle, above the navigation panel.
        const int32_t x = width / 2;
        const int32_t y = height - scaledY(28) - navigationPanelHeight();
        view.followPosition(position, geometry::Box{x, y, x, y}, angle);
      } else {
        const geometry::Box keep{width * 7 / 20, height * 7 / 20, width * 13 / 20, height * 13 / 20};
        view.followPosition(position, keep, magma::ViewBase::kKeepRotation);
      }
    }
    int head = kHeadNoFix;
    int angle = 0;
    if (hasValidFlag(fix) && !moving) {
      head = kHeadStanding;
    } else if (hasValidFlag(fix) && fix.course != GpsFixRecord::kNoCourse) {
      head = kHeadMoving;
      double viewAngle = 0;
      view.getViewState(nullptr, nullptr, &viewAngle);
      angle = static_cast<int>(std::floor(viewAngle * kDegreesPerRadian + 0.5)) + fix.course;
    }
    // Moving before the first course is known: the head stays as it was.
    if (head != kHeadNoFix || !hasValidFlag(fix)) {
      tours.setTourProperty(kCarTour, "TourHeadIndex", nolt::formatInt64(head));
      tours.setTourProperty(kCarTour, "TourHeadAngle", nolt::formatInt64(angle));
    }
    setClockFrom(fix);
  }
  if (view.redrawLevel() < 1) view.setRedrawLevel(1);
}

// Only a live fix with a valid flag and a real calendar moment sets the
// clock; the request then ends.
void GpsTmcGui::setClockFrom(const GpsFixRecord& fix) {
  if (!timeSync_ || !hasValidFlag(fix) || gpsState() != gpstmc::AGpsTmc::kLive) return;
  if (fix.time == GpsFixRecord::kNoTime || fix.date == GpsFixRecord::kNoDate) return;
  const nolt::PackedDateTime moment{fix.date, fix.time};
  // A day past the month's end (31 April) would roll over: not a moment.
  if (!moment.isCalendarMoment() || moment.addSeconds(0).date != moment.date) return;
  platform::CalendarTime utc;
  utc.year = static_cast<int>(fix.date >> 16);
  utc.month = static_cast<int>(fix.date >> 8 & 0xFF);
  utc.day = static_cast<int>(fix.date & 0xFF);
  utc.hour = static_cast<int>(fix.time >> 16 & 0xFFFF);
  utc.minute = static_cast<int>(fix.time >> 8 & 0xFF);
  utc.second = static_cast<int>(fix.time & 0xFF);
  utc.dayOfWeek = 0;
  platform::setSystemTimeUtc(utc);
  timeSync_ = false;
}

void GpsTmcGui::clearCarSymbol() {
  ptolemaios::TourList& tours = context_.mapView()->tourList();
  tours.setTourVisible(kCarTour, false);
  tours.clearTourPositions(kCarTour);
  crust::ViewCore& view = context_.mapView()->viewCore();
  if (view.redrawLevel() < 1) view.setRedrawLevel(1);
}

}  // namespace korvane
