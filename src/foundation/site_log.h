// How throw sites and catch sites log themselves. A throw site writes
//   "Exception thrown: <source>(<line>)\n"
// and a logging catch site
//   "Exception <declaration> caught: <source>(<line>) message:'<what>'\n"
// to the debugger output (or standard error, for the settings documents) and
// as an "ERR" log line. Use the macros, which supply the source and line.
#ifndef AMBREL_FOUNDATION_SITE_LOG_H_
#define AMBREL_FOUNDATION_SITE_LOG_H_

#include "foundation/exception.h"

namespace nolt {

// Where a site's line goes besides the log.
enum class SiteOutput { kDebugger, kStandardError };

void logThrowSite(const char* source, int line, SiteOutput output = SiteOutput::kDebugger) noexcept;

// `declaration` is the handler's declaration as written ("nolt::exception& e",
// "...", "" for the unnamed std::exception handler, "unhandled").
void logCatchSite(const char* declaration, const char* source, int line, const char* message,
                  SiteOutput output = SiteOutput::kDebugger) noexcept;

}  // namespace nolt

// Logs the throw site, then throws Type(args...).
#define NOLT_THROW(Type, ...)                        \
  do {                                               \
    ::nolt::logThrowSite(__FILE__, __LINE__);        \
    throw Type(__VA_ARGS__);                         \
  } while (0)

// As NOLT_THROW, writing the site's line to standard error instead of the
// debugger output (the settings documents' sources).
#define NOLT_THROW_STDERR(Type, ...)                                                  \
  do {                                                                                \
    ::nolt::logThrowSite(__FILE__, __LINE__, ::nolt::SiteOutput::kStandardError);     \
    throw Type(__VA_ARGS__);                                                          \
  } while (0)

// Logs a catch site: NOLT_LOG_CAUGHT("nolt::exception& e", e.what()).
#define NOLT_LOG_CAUGHT(declaration, message) \
  ::nolt::logCatchSite(declaration, __FILE__, __LINE__, message)

#define NOLT_LOG_CAUGHT_STDERR(declaration, message) \
  ::nolt::logCatchSite(declaration, __FILE__, __LINE__, message, ::nolt::SiteOutput::kStandardError)

#endif  // AMBREL_FOUNDATION_SITE_LOG_H_
