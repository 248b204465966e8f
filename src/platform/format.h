// The program's printf-style formatter, narrow and wide, with the Windows
// C runtime's conventions that the program's format strings are written in:
//   - inside a wide format "%s" and "%c" take wide arguments, inside a narrow
//     format narrow ones; "%hs"/"%hc" are always narrow, "%ls"/"%lc"/"%ws"
//     always wide; "%S"/"%C" take the other width;
//   - "%ld"/"%lu" are 32-bit, "%I64d"/"%lld" 64-bit, "%Id"/"%zd" pointer-sized;
//   - "%lf" is a double; numbers always use a decimal point, whatever the locale.
// Wide strings are `const char16_t*`, narrow ones `const char*`; a narrow
// string met in a wide output (and the reverse) converts through the ANSI code
// page. "%n" writes nothing. Flags, width and precision (with "*") follow printf.
#ifndef AMBREL_PLATFORM_FORMAT_H_
#define AMBREL_PLATFORM_FORMAT_H_

#include <cstdarg>
#include <string>

namespace platform {

void vappendFormat(std::string& out, const char* format, va_list args);
void vappendFormat(std::u16string& out, const char16_t* format, va_list args);

std::string vformatNarrow(const char* format, va_list args);
std::u16string vformatWide(const char16_t* format, va_list args);
std::string formatNarrow(const char* format, ...);
std::u16string formatWide(const char16_t* format, ...);

}  // namespace platform

#endif  // AMBREL_PLATFORM_FORMAT_H_
