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
// - Standard-library calls that throw on bad input are not used on outside
//   input: numbers are read by foundation/decimal_reading.h; an at() on a
//   row read from a file stands inside a handler at the call.
// - scripts/check-errors (run by CI) lists every throw of a type outside the
//   family above and every catch that neither passes the failure on nor has
//   the shape above, unless it is on the list below.
//
// Intended sites: handlers (and throws) that cannot take the shape, each
// with its reason, named by file and function (every site of a file when no
// function is named).
//   src/foundation/exception.cc exception::exception: the exception's own
//     constructor is noexcept; without memory for its text it keeps the bare
//     prefix.
//   src/query_core/tie_error.cc tieError::tieError: likewise for the engine
//     error's message.
//   src/foundation/logger.cc Logger::vwrite: the logger cannot log its own
//     failure; a line it cannot write is dropped.
//   src/foundation/logger.cc logError: a message box it cannot show answers
//     No.
//   src/foundation/site_log.cc emit: the site log cannot log its own
//     failure; a line it cannot write to standard error is dropped.
//   src/foundation/site_log.cc emitFormatted: without memory it writes the
//     bare template.
//   src/platform/name_lookup.cc resolveIPv4: the platform sits below the
//     log; a lookup thread that cannot start is answered as a name not found.
//   src/app/EntryPoint.cc winMainBody: the last handler, above: it catches
//     everything (`catch (...)` included) and writes the site to standard
//     error.
//   src/app/SaveStep.cc runSaveStep: a save step runs under noexcept, so a
//     failure of any type, not only a standard one, is logged as "..." and
//     answered false rather than ending the program in the middle of the
//     saves.
//   src/app/UserSettingsFile.cc openSettingsDefaults: a settings file that
//     cannot be read is told in one line naming it (a warning here, the
//     start's error for openUserSettings, from the reason it answers);
//     the site's line would name it a second time.
//   src/app/UserSettingsFile.cc openUserSettings: likewise.
//   src/app/Wizard.cc Wizard::doModal: a screen's modal loop is where its
//     actions end: a failure of any type is logged as "..." and shown.
//   src/app/Wizard.cc Wizard::reportScreenError: the box that shows a
//     screen's failure must not fail in turn; its own failure of any type is
//     logged as "...".
//   src/userobjects/object.cc usrObject::~usrObject: a destructor must not
//     end by an exception of any type: a detach that fails is logged.
//   src/userobjects/rtg_point_profile.cc profileRtgPoint::~profileRtgPoint:
//     likewise for a routing point's removal.
//   src/userobjects/user_object_manager.cc UserObjectManager::~UserObjectManager:
//     likewise for the last save of the favourites.
//   src/userobjects/serializator_simple.cc SerializatorSimple::load: a
//     damaged favourites table of any kind is skipped; its line names the
//     load ("Exception ... caught: ... message:'SerializatorSimple::load'").
//   src/storage/relation_extent.cc relationTtr2::hasBytesPastItsEnd: a
//     file that cannot be opened or whose last codes cannot be parsed
//     answers that nothing was added: the check only tells added bytes, and
//     the table's own reading reports the failure.
//   src/gps/FileTmcSource.cc FileTmcSource::start: its line says what
//     failed ("Exception nolt::exception caught: ... message:'Can't find
//     file to replay tmc data from'") instead of the driver's text.
//   src/gps/ProtocolsDecoder.cc ProtocolsDecoder::pass: a decoder that
//     fails ends the round; its line takes the site log's form for the
//     std::exception handler ("Exception  caught:", site_log.h).
//   src/tracking/TrackingHardwareNoltSettings.cc loggingFailures: likewise
//     for a settings document of a tracking unit that fails.
//   src/routing/Troubadour.cc Troubadour::load: likewise for a voice's
//     manoeuvre document that cannot be read.
//   src/routing/Troubadour.cc Troubadour::loadManoeuvreSet: likewise for
//     one of its sets.
//   src/routing/Route.cc Route::drawHighlight: likewise for a route's
//     highlight that cannot be drawn (the partial group is removed).
//   src/routing/RtgCore.cc RtgCore::computeRoute: a route search that
//     fails, of any type, ends with no route; its line takes the site log's
//     form for the std::exception handler (its damaged graph is the
//     GraphDamage handler's, in the shape).
//   src/routing/RtgCore.cc RtgCore::computeLeg: likewise for one leg.
//   src/routing/RtgCore.cc RtgCore::analyseManoeuvres: likewise for a
//     manoeuvre whose road geometry fails; the route stands.
//   src/routing/MemPool2.cc MemPool2::ensureChunk: a chunk the pool cannot
//     have is answered false, and the pool goes on in the chunks it has;
//     running short of memory there is expected, not a failure to log.
//   src/routing/RoutingProvider.cc makePool: a pool that cannot be had is
//     tried smaller, with the warning each attempt names.
//   src/render_core/category_class_mask.cc checkClass: a class past the
//     mask is the caller's programming fault, thrown as std::out_of_range as
//     at() throws it; no handler of ours catches it.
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
