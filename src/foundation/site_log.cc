#include "foundation/site_log.h"

#include <cstdio>
#include <string>

#include "foundation/logger.h"
#include "platform/debug_output.h"
#include "platform/format.h"
#include "platform/text_codec.h"

namespace nolt {
namespace {

constexpr char16_t kThrowTemplate[] = u"Exception thrown: %hs(%d)\n";
constexpr char16_t kCatchTemplate[] = u"Exception %hs caught: %hs(%d) message:'%hs'\n";

void emit(std::u16string_view text, SiteOutput output) noexcept {
  if (output == SiteOutput::kDebugger) {
    platform::debugOutput(text);
  } else if (!Logger::instance().writesToStandardError()) {
    // Written once: the log line below goes there too otherwise.
    try {
      std::string utf8 = platform::utf16ToUtf8(text);
      if (utf8.empty() || utf8.back() != '\n') utf8.push_back('\n');
      std::fwrite(utf8.data(), 1, utf8.size(), stderr);
      std::fflush(stderr);
    } catch (...) {
    }
  }
  // The text is passed as an argument, never as the format: a source path or
  // message holding "%" is written as it stands.
  logError(Logger::instance(), false, u"%.*s", static_cast<int>(text.size()), text.data());
}

// Formats a site's text; without memory the bare template stands in.
template <typename... Args>
void emitFormatted(const char16_t* pattern, SiteOutput output, Args... args) noexcept {
  std::u16string text;
  try {
    text = platform::formatWide(pattern, args...);
  } catch (...) {
    emit(pattern, output);
    return;
  }
  emit(text, output);
}

}  // namespace

void logThrowSite(const char* source, int line, SiteOutput output) noexcept {
  emitFormatted(kThrowTemplate, output, source, line);
}

void logCatchSite(const char* declaration, const char* source, int line, const char* message,
                  SiteOutput output) noexcept {
  emitFormatted(kCatchTemplate, output, declaration, source, line, message);
}

}  // namespace nolt
