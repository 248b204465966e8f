// The route tools menu: the itinerary, the routing points, the avoided
// streets, hiding the drawn route, showing the whole route on the map and,
// with the feature switch "/APP/has_tmc", the traffic messages. The tools
// behind the items belong to the navigation controller, which builds the
// menu with them and reads whether it ended with a non-zero result.
#ifndef AMBREL_APP_ROUTE_MENU_H_
#define AMBREL_APP_ROUTE_MENU_H_

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"

namespace korvane {

class RouteMenu : public ClassicWizard {
 public:
  // The planned or followed route as drawn on the map. Its own item (handle)
  // hides the drawn route; the embedded event shows the whole route.
  class AShowHideRouteTools : public AEvent {
   public:
    // Shows the whole route on the map (showRouteOnMap), then ends the route
    // menu and the screen it was opened over, both with IDOK.
    class ShowRouteOnMapEvent : public AEvent {
     public:
      explicit ShowRouteOnMapEvent(AShowHideRouteTools& tools) : tools_(tools) {}
      void handle(platform::WindowHandle pageWindow) override;

     private:
      AShowHideRouteTools& tools_;
    };

    AShowHideRouteTools() : showRouteOnMapEvent_(*this) {}
    AShowHideRouteTools(const AShowHideRouteTools&) = delete;
    AShowHideRouteTools& operator=(const AShowHideRouteTools&) = delete;

    virtual bool hasRoute() = 0;
    virtual bool isRouteVisible() = 0;
    // Draws the route's highlight, first removing the old one unless `keep`.
    virtual void showRoute(bool keep) = 0;
    virtual bool showRouteOnMap() = 0;

    ShowRouteOnMapEvent& showRouteOnMapEvent() { return showRouteOnMapEvent_; }
    // Ends the route menu showing `pageWindow` and the screen that owns it
    // (when that is a screen), both with IDOK.
    static void closeMenuAndOwner(platform::WindowHandle pageWindow);

   private:
    ShowRouteOnMapEvent showRouteOnMapEvent_;
  };

  // Each opens its screen over a parent window; handle opens it over the
  // parent of the page window. open answers whether anything changed.
  class AItineraryTools : public AEvent {
   public:
    virtual bool open(platform::WindowHandle parent) = 0;
  };
  class ARoutingPointTools : public AEvent {
   public:
    virtual bool open(platform::WindowHandle parent) = 0;
  };
  class ADisabledStreetsTools : public AEvent {
   public:
    virtual bool open(platform::WindowHandle parent) = 0;
  };

  // The traffic-message list over the page window.
  class TmcTools : public AEvent {
   public:
    explicit TmcTools(ResourceContainer& context) : context_(context) {}
    void handle(platform::WindowHandle pageWindow) override;

   private:
    ResourceContainer& context_;
  };

  // The tools are not owned and must outlive the screen.
  RouteMenu(ResourceContainer& context, AItineraryTools& itinerary, AShowHideRouteTools& route,
            ARoutingPointTools& routingPoints, ADisabledStreetsTools& disabledStreets)
      : ClassicWizard(context),
        itinerary_(itinerary),
        route_(route),
        routingPoints_(routingPoints),
        disabledStreets_(disabledStreets),
        tmcTools_(context) {}

  // Title 160; itinerary, routing points and avoided streets always
  // enabled; the route's own item only while a route exists and is drawn;
  // show on map while a route exists; traffic messages only with the
  // feature switch (read at each build).
  void createPages() override;

 private:
  AItineraryTools& itinerary_;
  AShowHideRouteTools& route_;
  ARoutingPointTools& routingPoints_;
  ADisabledStreetsTools& disabledStreets_;
  TmcTools tmcTools_;
};

}  // namespace korvane

#endif  // AMBREL_APP_ROUTE_MENU_H_
