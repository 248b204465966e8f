// A source of RDS groups: a receiver, the receiver library or a replayed
// file. Its listener hears every group on the GUI thread, in arrival order.
#ifndef AMBREL_GPS_A_RDS_TMC_SOURCE_H_
#define AMBREL_GPS_A_RDS_TMC_SOURCE_H_

#include "gps/RdsGroup.h"

namespace rdstmc {

class ARdsTmcSource {
 public:
  class ATmcEvent {
   public:
    virtual ~ATmcEvent() = default;
    // `group` is valid only during the call.
    virtual void onGroup(const RdsGroup* group) = 0;
  };

  ARdsTmcSource() = default;
  virtual ~ARdsTmcSource() = default;
  ARdsTmcSource(const ARdsTmcSource&) = delete;
  ARdsTmcSource& operator=(const ARdsTmcSource&) = delete;

  // Stores the listener (not owned; null: none); a later call replaces it.
  virtual void setTmcListener(ATmcEvent* listener) { listener_ = listener; }
  virtual void start() = 0;
  virtual void stop() = 0;

  ATmcEvent* tmcListener() const { return listener_; }

 private:
  ATmcEvent* listener_ = nullptr;
};

}  // namespace rdstmc

#endif  // AMBREL_GPS_A_RDS_TMC_SOURCE_H_
