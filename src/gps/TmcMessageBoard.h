// rdstmc::TmcMessageBoard: the traffic messages that are currently valid.
// Groups of the attached source are decoded and turned into records; a new
// record replaces the older ones of its update class at its place (at
// every place for location 0xFFFF), silent records only replace, lapsed
// records leave when the next group arrives. Listeners hear of a new
// message before the removals it causes. While the divertor's feed is on,
// the road elements of diverting and routing-relevant messages are
// gathered as they come and go. GUI thread; no locks.
#ifndef AMBREL_GPS_TMC_MESSAGE_BOARD_H_
#define AMBREL_GPS_TMC_MESSAGE_BOARD_H_

#include <memory>
#include <string>
#include <vector>

#include "gps/ARdsTmcSource.h"
#include "gps/ATmcDivertorBoardCbk.h"
#include "gps/ATmcMessageBoard.h"
#include "gps/TmcParser.h"
#include "gps/TmcProcessor.h"

namespace rdstmc {

class TmcMessageBoard : public ATmcMessageBoard, public ATmcDivertorBoardCbk {
 public:
  // Hands the source's groups to the board.
  class MsgBoardEvent : public ARdsTmcSource::ATmcEvent {
   public:
    explicit MsgBoardEvent(TmcMessageBoard& board) : board_(board) {}
    void onGroup(const RdsGroup* group) override;

   private:
    TmcMessageBoard& board_;
  };

  // The program's board: its processor is built over the same arguments
  // (see TmcProcessor), none of which is owned.
  TmcMessageBoard(const AtlasComposer& atlas, std::u16string tmcDataPath, ATmcEntityReader& entities,
                  tie::base& base, tie_deps::DbsConfig& config, TranslatorCbk& translator);
  // A board over a given processor.
  explicit TmcMessageBoard(std::unique_ptr<TmcProcessor> processor);
  ~TmcMessageBoard() override;

  std::vector<TmcMessageRecord> currentMessages() override;
  TmcMessageRecord findMessage(int id) override;
  void addListener(AMessageEvent* listener) override;
  void removeListener(AMessageEvent* listener) override;
  void attachSource(ARdsTmcSource* source) override;

  std::vector<TmcAddedElement> takeAddedElements() override;
  std::vector<RoadElementId> takeRemovedElements() override;
  std::vector<TmcAddedElement> enableFeed() override;
  int divertorMode() override { return divertorMode_; }
  void setDivertorMode(int mode) override { divertorMode_ = mode; }
  std::u16string messageText(int id) override;

  // The group handling: decodes, files and expires messages.
  void onGroup(const RdsGroup& group);

 private:
  // Files a new record; adds to `removals` the ids of the records it
  // replaces.
  void file(TmcMessageRecord record, std::vector<int>& removals);
  void remove(std::vector<int> ids);
  bool feeds(const TmcMessageRecord& record) const;

  TmcParser parser_;
  std::unique_ptr<TmcProcessor> processor_;
  MsgBoardEvent groupListener_{*this};
  std::vector<TmcMessageRecord> messages_;  // oldest first
  int nextId_ = 1;
  std::vector<TmcAddedElement> added_;
  std::vector<RoadElementId> removed_;
  bool feedEnabled_ = false;
  bool locationSeen_ = false;
  int divertorMode_ = 0;
  std::vector<AMessageEvent*> listeners_;
};

}  // namespace rdstmc

#endif  // AMBREL_GPS_TMC_MESSAGE_BOARD_H_
