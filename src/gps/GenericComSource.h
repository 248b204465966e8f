// The serial source: a reader thread per start reads the port and posts
// fixes, groups, timeouts and cannot-connect to the hidden window, whose
// procedure raises the source's events on the GUI thread.
#ifndef AMBREL_GPS_GENERIC_COM_SOURCE_H_
#define AMBREL_GPS_GENERIC_COM_SOURCE_H_

#include <memory>

#include "gps/ComSource.h"

namespace gpstmc {

class ComSourceThread;

class GenericComSource : public ComSource {
 public:
  explicit GenericComSource(const SourceSettings& settings);
  // Stops the reader thread, then frees what it left queued.
  ~GenericComSource() override;

  // Starts a reader thread when there is no thread object; one that has
  // ended (the port would not open) stays until stop.
  void start() override;
  // Asks the reader thread to stop, waits for it and forgets it.
  void stop() override;
  // Raises the event of each message: a group, the merge of every fix
  // queued for this window, a timeout, cannot-connect. Handled messages
  // answer 0; others go to the default procedure.
  intptr_t windowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                      intptr_t lParam) override;

 private:
  std::unique_ptr<ComSourceThread> thread_;
};

}  // namespace gpstmc

#endif  // AMBREL_GPS_GENERIC_COM_SOURCE_H_
