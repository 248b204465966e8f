// The foundation exception. Every subsystem reports failures by throwing it
// (or a class derived from it); its text is fixed when it is made.
//
// How failures are reported, layer by layer:
// - Which family is thrown. The database engine (query_core, query, and the
//   relations, cursors, indexes, codecs and drivers of storage) throws
//   tie::tieError (query_core/tie_error.h), whose what() is the engine's own
//   message. Everything else throws nolt::exception: the foundation, the TTH
//   table, offset and hashed files of storage (the file family that map data
//   access shares), and every subsystem above storage. A tieError is a
//   nolt::exception, so one handler of nolt::exception catches both.
// - Which functions answer instead of throwing. Foundation functions on
//   paths, registry values, conversions and file transfers answer by their
//   result (false, 0, an empty text, 0xFFFFFFFF) and say so in their header;
//   opening a file throws. Any other function that answers a failure by its
//   result says so in its header comment; a function whose comment says
//   nothing throws.
// - Where a failure becomes a return value or a message. Only where an
//   operation the user or a peer asked for ends: a screen's action, a
//   worker's round, the application's start, a document's load or save. There
//   the handler logs the catch site and then shows the failure, answers it
//   (false, nothing found) or recovers with a default. Below that, a handler
//   only restores its own state and rethrows (`catch (...) { ...; throw; }`).
// - The catch shape. Catch by const reference, the narrowest family that the
//   code can act on, and log the site with the declaration as written:
//     } catch (const nolt::exception& e) {
//       NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
//       ...show, answer or recover...
//     }
//   (foundation/site_log.h; throw with NOLT_THROW, which logs the throw site).
//   A handler that passes the failure on (any `throw` in its body) needs no
//   log line: the handler that ends the operation logs it.
// - std::bad_alloc and any other failure nothing below caught end the
//   program in the last handler of app/EntryPoint.cc, which logs the site to
//   standard error, gives the display back and answers -1.
// - scripts/check-errors (run by CI) lists every throw of a type outside the
//   family above and every catch that neither passes the failure on nor has
//   the shape above, unless its file is on the list below.
//
// Intended sites: handlers that cannot take the shape, each with its reason.
//   src/foundation/exception.cc: the exception's own constructor is noexcept;
//     without memory for its text it keeps the bare prefix.
//   src/query_core/tie_error.cc: likewise for the engine error's message.
//   src/foundation/logger.cc: the logger cannot log its own failure; a line
//     it cannot write is dropped, a message box it cannot show answers No.
//   src/foundation/site_log.cc: the site log cannot log its own failure;
//     without memory it writes the bare template.
//   src/platform/name_lookup.cc: the platform sits below the log; a lookup
//     thread that cannot start is answered as a name not found.
//   src/app/EntryPoint.cc: the last handler, above: it catches everything
//     (`catch (...)` included) and writes the site to standard error.
#ifndef AMBREL_FOUNDATION_EXCEPTION_H_
#define AMBREL_FOUNDATION_EXCEPTION_H_

#include <exception>

namespace nolt {

class exception : public std::exception {
 public:
  // "brastovel generic exception".
  exception() noexcept;
  // "brastovel exception: " followed by the message formatted from a narrow
  // printf-style format (Windows conventions, see platform/format.h), the
  // whole text cut at 1023 characters.
  explicit exception(const char* format, ...) noexcept;
  // Copies at most 1023 characters of the source's what().
  exception(const exception& other) noexcept;
  exception& operator=(const exception& other) noexcept;

  const char* what() const noexcept override { return text_; }

  static constexpr int kCapacity = 1024;

 private:
  char text_[kCapacity];
};

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_EXCEPTION_H_
