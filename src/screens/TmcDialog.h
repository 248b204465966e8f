// The traffic messages: the board's current messages nearest the map
// centre first (page 0), kept live while the screen is open, and for a
// message tapped and Next, or tapped twice, a menu (page 1, titled with its location) that shows its
// road on the map. The screen listens to the board from its start until it
// closes, by whatever way. Built on the stack and run modally. GUI thread.
#ifndef AMBREL_SCREENS_TMC_DIALOG_H_
#define AMBREL_SCREENS_TMC_DIALOG_H_

#include <memory>
#include <string>
#include <vector>

#include "app/ClassicWizard.h"
#include "app/MenuBuilder.h"
#include "app/ScreenEvents.h"
#include "foundation/tm_point.h"
#include "gps/ATmcMessageBoard.h"
#include "mapdata/MpvData.h"
#include "screens/TmcMessageList.h"

namespace korvane {

class ListViewPage;

class TmcDialog : public ClassicWizard {
 public:
  // Adds and removes the rows of the board's messages as they come and go.
  class TmcMessageEvent final : public rdstmc::ATmcMessageBoard::AMessageEvent {
   public:
    explicit TmcMessageEvent(TmcDialog& screen) : screen_(screen) {}
    void onNewMessage(const TmcMessageRecord& record) override { screen_.addMessage(record); }
    void onMessageRemoved(int id) override { screen_.removeMessage(id); }

   private:
    TmcDialog& screen_;
  };

  TmcDialog(ResourceContainer& context, rdstmc::ATmcMessageBoard& board);
  ~TmcDialog() override;

  // The list titled 398 and the one-item menu.
  void createPages() override;
  // Measures from the map centre, fills the list and starts listening;
  // Next stays off until a row is chosen.
  void onInit(platform::WindowHandle host) override;
  // On the list, opens the chosen message's menu (a tapped row enables
  // Next); on the menu, the classic next page.
  void onNext(platform::WindowHandle host) override;
  // Stops listening and ends the screen.
  void onOk(platform::WindowHandle host) override;

  // Rebuilds the list from the board's current messages, measured from the
  // reference point (the start does this once).
  void fillList();

  const std::vector<TmcMessageList::Entry>& entries() const { return messages_.entries(); }
  const std::vector<magma::MpvIds>& shownIds() const { return showIds_; }

 private:
  void addMessage(const TmcMessageRecord& record);
  void removeMessage(int id);
  // A single tap chooses a row and enables Next; a double tap opens it.
  void rowTapped(platform::WindowHandle window, const std::string& key);
  void rowSelected(platform::WindowHandle window, const std::string& key);
  // Titles the menu with the message's location, enables show on map for a
  // message with a road, and goes to the menu with Next off.
  void openMessage(const std::string& key);
  void showOnMap(platform::WindowHandle pageWindow);
  void stopListening();
  void insertRow(size_t index);
  // The second text: the distance, empty at 0.
  std::u16string distanceText(const TmcMessageList::Entry& entry);

  rdstmc::ATmcMessageBoard& board_;
  TmcMessageList messages_;
  TmPoint<int> reference_ = kMissingPoint;
  // The road elements of the chosen message.
  std::vector<magma::MpvIds> showIds_;
  std::unique_ptr<MenuBuilder> menu_;
  ListViewPage* list_ = nullptr;  // owned by the screen
  TmcMessageEvent messageEvent_{*this};
  BoundDataEvent<TmcDialog> rowTappedEvent_{*this, &TmcDialog::rowTapped};
  BoundDataEvent<TmcDialog> rowSelectedEvent_{*this, &TmcDialog::rowSelected};
  BoundEvent<TmcDialog> showOnMapEvent_{*this, &TmcDialog::showOnMap};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_TMC_DIALOG_H_
